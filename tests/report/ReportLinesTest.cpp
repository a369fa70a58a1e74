#include "report/ReportLines.h"

#include "testkit/Fixture.h"

#include <gtest/gtest.h>

using testkit::Cp;

namespace {

std::string Spaces(std::size_t n) {
    return std::string(n, ' ');
}

// n Windows-1251 bytes of "Ж".
std::string Letters(std::size_t n) {
    return std::string(n, '\xC6');
}

// The lines of a seven-column grid holding the rows given.
std::vector<std::string> Lines(const std::vector<std::vector<std::string>>& rows, std::string_view group = {},
                               std::string_view subject = {}, std::string_view date = {}) {
    TextGridModel grid(7);
    grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
        }
    }
    return BuildReportLines(grid, group, subject, date);
}

} // namespace

TEST(BuildReportLines, ThreeRecordsGiveTitleHeaderAndOneLinePerRowInGridOrder) {
    const auto lines = Lines(
        {
            {Cp("Антонов"), Cp("Иван"), Cp("Петрович"), "9:15:00", "10", "7", "4"},
            {Cp("Борисова"), Cp("Анна"), Cp("Сергеевна"), "9:20:30", "10", "10", "5"},
            {Cp("Васин"), Cp("Олег"), "", "10:01:02", "12", "0", "2"},
        },
        Cp("5А"), Cp("Физика"), "12.05.2004");

    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], Spaces(20) + Cp("Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].size(), 147u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], Spaces(20) + Cp("Антонов") + Spaces(15) + Cp("Иван") + Spaces(18) + Cp("Петрович") +
                            Spaces(14) + "9:15:00" + Spaces(15) + "10" + Spaces(20) + "7" + Spaces(21) + "4" +
                            Spaces(21));
    EXPECT_EQ(lines[6], Spaces(20) + Cp("Борисова") + Spaces(14) + Cp("Анна") + Spaces(18) + Cp("Сергеевна") +
                            Spaces(13) + "9:20:30" + Spaces(15) + "10" + Spaces(20) + "10" + Spaces(20) + "5" +
                            Spaces(21));
    EXPECT_EQ(lines[7], Spaces(20) + Cp("Васин") + Spaces(17) + Cp("Олег") + Spaces(18) + Spaces(22) + "10:01:02" +
                            Spaces(14) + "12" + Spaces(20) + "0" + Spaces(21) + "2" + Spaces(21));
}

TEST(BuildReportLines, HeaderIsTheFixedTextWithEachWordAtItsPosition) {
    const auto header = Lines({})[3];
    ASSERT_EQ(header.size(), 147u);
    std::string expected = Spaces(147);
    const std::pair<std::size_t, const char*> words[] = {{20, "Фамилия"}, {41, "Имя"},       {65, "Отчество"},
                                                         {88, "Время"},   {110, "Вопросов"}, {125, "Верных"},
                                                         {141, "Оценка"}};
    for (const auto& [pos, word] : words) {
        const std::string bytes = Cp(word);
        expected.replace(pos, bytes.size(), bytes);
    }
    EXPECT_EQ(header, expected);
}

struct PaddingCase {
    const char* name;
    std::string cell;
    std::size_t spacesAfter;
    friend void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }
};

class CellPadding : public ::testing::TestWithParam<PaddingCase> {};

// Lengths count Windows-1251 bytes: every Cyrillic letter is one.
INSTANTIATE_TEST_SUITE_P(BuildReportLines, CellPadding,
                         ::testing::Values(PaddingCase{"Empty", "", 22}, PaddingCase{"SixBytes", Cp("Иванов"), 16},
                                           PaddingCase{"TwentyOneBytes", Cp("Жжжжжжжжжжжжжжжжжжжжж"), 1},
                                           PaddingCase{"TwentyTwoBytes", Cp("Жжжжжжжжжжжжжжжжжжжжжж"), 0},
                                           PaddingCase{"ThirtyBytes", Letters(30), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CellPadding, FirstAndLastCellsAreFilledOutTheSameWay) {
    const PaddingCase& c = GetParam();
    const std::string filled = c.cell + Spaces(c.spacesAfter);

    const auto first = Lines({{c.cell, "X"}});
    EXPECT_EQ(first.back(), Spaces(20) + filled + "X" + Spaces(21) + Spaces(5 * 22));

    const auto last = Lines({{"", "", "", "", "", "X", c.cell}});
    EXPECT_EQ(last.back(), Spaces(20) + Spaces(5 * 22) + "X" + Spaces(21) + filled);
}

struct TitleCase {
    const char* name;
    const char* group;
    const char* subject;
    const char* date;
    const char* title; // after the 20 spaces
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class ReportTitle : public ::testing::TestWithParam<TitleCase> {};

INSTANTIATE_TEST_SUITE_P(
    BuildReportLines, ReportTitle,
    ::testing::Values(TitleCase{"AllThree", "5А", "Физика", "12.05.2004",
                                "Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."},
                      // Subject and date emptied after the table was filled: two spaces before the full stop.
                      TitleCase{"EmptySubjectAndDate", "5А", "", "", "Отчёт по тестированию группы 5А по предмету  ."},
                      TitleCase{"TextsAsTheyStand", " 11Б ", "Физика\t2", "",
                                "Отчёт по тестированию группы  11Б  по предмету Физика\t2 ."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ReportTitle, NamesGroupSubjectAndDate) {
    const TitleCase& c = GetParam();
    const auto lines = Lines({}, Cp(c.group), Cp(c.subject), Cp(c.date));
    EXPECT_EQ(lines.front(), Spaces(20) + Cp(c.title));
}
