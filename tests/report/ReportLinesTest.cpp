/*
 * Checks the text lines of a printed report on a seven-column grid, and the pages laid out from
 * them, byte for byte in Windows-1251. Small helpers fill a grid from literal rows, ask
 * ReportLines for its lines and gather them in a vector, which the tests compare with strings
 * built from spaces and words. A report is five lines (title, two empty ones, header, one empty)
 * and then one line per record, so record r, from zero, is line r + 5. The last group lays out the
 * same report twice, from gathered lines and through PageByPage, and wants equal pages.
 */
#include "report/ReportLines.h"

#include "testkit/Fixture.h"

#include <memory>
#include <optional>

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

using Rows = std::vector<std::vector<std::string>>;

// Puts rows[r][c] in column c of grid row r + 1. Row 0 is the header row and stays empty here,
// because the report's header line is fixed text and does not come from the grid. A row may have
// fewer than seven cells; those left out print as blanks. No rows give a grid of one row, and so a
// report of five lines.
std::unique_ptr<TextGridModel> GridOf(const Rows& rows) {
    auto grid = std::make_unique<TextGridModel>(7);
    grid->SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid->SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
        }
    }
    return grid;
}

// Asks for the lines one by one: PrintedLines carries a count and a function that makes line i on
// request.
std::vector<std::string> Gathered(const PrintedLines& lines) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < lines.count; ++i) {
        all.push_back(lines.line(i));
    }
    return all;
}

// The lines of a seven-column grid holding the rows given.
std::vector<std::string> Lines(const Rows& rows, std::string_view group = {}, std::string_view subject = {},
                               std::string_view date = {}) {
    // The temporary grid lives until the end of the whole expression, so the lines are all made
    // while it still exists. Keeping the ReportLines result in a variable first would destroy the
    // grid before Gathered asks for a line.
    return Gathered(ReportLines(*GridOf(rows), group, subject, date));
}

} // namespace

TEST(ReportLines, ThreeRecordsGiveTitleHeaderAndOneLinePerRowInGridOrder) {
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
    // Each cell takes a field of 22 bytes after a margin of 20: "Антонов" has 7 letters, so 15
    // spaces follow. The last field is filled out too, which leaves 21 spaces at the end of the
    // line.
    EXPECT_EQ(lines[5], Spaces(20) + Cp("Антонов") + Spaces(15) + Cp("Иван") + Spaces(18) + Cp("Петрович") +
                            Spaces(14) + "9:15:00" + Spaces(15) + "10" + Spaces(20) + "7" + Spaces(21) + "4" +
                            Spaces(21));
    EXPECT_EQ(lines[6], Spaces(20) + Cp("Борисова") + Spaces(14) + Cp("Анна") + Spaces(18) + Cp("Сергеевна") +
                            Spaces(13) + "9:20:30" + Spaces(15) + "10" + Spaces(20) + "10" + Spaces(20) + "5" +
                            Spaces(21));
    // The missing patronymic still takes its 22 bytes, so the time starts at 20 + 3 * 22 = 86, as
    // in the rows above.
    EXPECT_EQ(lines[7], Spaces(20) + Cp("Васин") + Spaces(17) + Cp("Олег") + Spaces(18) + Spaces(22) + "10:01:02" +
                            Spaces(14) + "12" + Spaces(20) + "0" + Spaces(21) + "2" + Spaces(21));
}

// The words have positions of their own and do not follow the 22-byte step of the cells: the
// second cell starts at 42, its heading at 41. The last word, six letters at 141, ends exactly at
// 147.
TEST(ReportLines, HeaderIsTheFixedTextWithEachWordAtItsPosition) {
    const auto header = Lines({})[3];
    ASSERT_EQ(header.size(), 147u);
    std::string expected = Spaces(147);
    const std::pair<std::size_t, const char*> words[] = {{20, "Фамилия"}, {41, "Имя"},       {65, "Отчество"},
                                                         {88, "Время"},   {110, "Вопросов"}, {125, "Верных"},
                                                         {141, "Оценка"}};
    for (const auto& [pos, word] : words) {
        const std::string bytes = Cp(word);
        // Overwrites as many spaces as the word has bytes, so the line keeps its length and the
        // later positions stay right.
        expected.replace(pos, bytes.size(), bytes);
    }
    EXPECT_EQ(header, expected);
}

// A cell text and the spaces expected behind it: 22 less its length in bytes, and none from 22
// bytes on.
struct PaddingCase {
    const char* name;
    std::string cell;
    std::size_t spacesAfter;
    // GoogleTest finds this by argument-dependent lookup when it prints a parameter, and so shows
    // the name instead of raw Windows-1251 bytes.
    friend void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }
};

class CellPadding : public ::testing::TestWithParam<PaddingCase> {};

// Lengths count Windows-1251 bytes: every Cyrillic letter is one.
INSTANTIATE_TEST_SUITE_P(ReportLines, CellPadding,
                         ::testing::Values(PaddingCase{"Empty", "", 22}, PaddingCase{"SixBytes", Cp("Иванов"), 16},
                                           PaddingCase{"TwentyOneBytes", Cp("Жжжжжжжжжжжжжжжжжжжжж"), 1},
                                           PaddingCase{"TwentyTwoBytes", Cp("Жжжжжжжжжжжжжжжжжжжжжж"), 0},
                                           PaddingCase{"ThirtyBytes", Letters(30), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The X in the neighbouring column marks where the padding ends. A text of 30 bytes is neither cut
// nor followed by a space, so it pushes X 8 bytes to the right of its usual place.
TEST_P(CellPadding, FirstAndLastCellsAreFilledOutTheSameWay) {
    const PaddingCase& c = GetParam();
    const std::string filled = c.cell + Spaces(c.spacesAfter);

    const auto first = Lines({{c.cell, "X"}});
    EXPECT_EQ(first.back(), Spaces(20) + filled + "X" + Spaces(21) + Spaces(5 * 22));

    // Five empty fields and that of X come first, so the tested cell starts at 20 + 6 * 22 = 152.
    // Nothing follows it, so a space too many or too few changes the length of the line.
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

// The function at the end makes the case name part of the test name, so names must be unique in
// the list and hold only ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ReportLines, ReportTitle,
    ::testing::Values(TitleCase{"AllThree", "5А", "Физика", "12.05.2004",
                                "Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."},
                      // Subject and date emptied after the table was filled: two spaces before the full stop.
                      TitleCase{"EmptySubjectAndDate", "5А", "", "", "Отчёт по тестированию группы 5А по предмету  ."},
                      TitleCase{"TextsAsTheyStand", " 11Б ", "Физика\t2", "",
                                "Отчёт по тестированию группы  11Б  по предмету Физика\t2 ."}),
    [](const auto& info) { return std::string(info.param.name); });

// The title's fixed words and spaces stay when a text is empty, and the texts go in untrimmed: "
// 11Б " brings its own two spaces beside the fixed ones.
TEST_P(ReportTitle, NamesGroupSubjectAndDate) {
    const TitleCase& c = GetParam();
    const auto lines = Lines({}, Cp(c.group), Cp(c.subject), Cp(c.date));
    EXPECT_EQ(lines.front(), Spaces(20) + Cp(c.title));
}

namespace {

// Every character 10 px wide; a text line advances 14 px, an empty one 9 px. The five lines above the rows
// end at y = 55, each row adds 14, and a page ends once a row ends past its height less 28.
TextMetrics TenPixelFont() {
    // The five lines add up as 14 + 9 + 9 + 14 + 9 = 55: title, two empty, header, empty.
    TextMetrics metrics;
    metrics.charWidth = [](unsigned char) { return 10.0; };
    metrics.textHeight = 12;
    metrics.fontHeight = 9;
    metrics.averageCharWidth = 10;
    return metrics;
}

// The number after the surname makes each row different, so a row lost or repeated at a page break
// shows in the comparison.
Rows People(int count, const std::string& surname = Cp("Петров")) {
    Rows rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({surname + std::to_string(i), Cp("Иван"), Cp("Ильич"), "9:15:00", "10", "7", "4"});
    }
    return rows;
}

struct StreamCase {
    const char* name;
    Rows rows;
    PageArea page;
    // A count known beforehand, so that the two ways of laying out cannot agree on a wrong split
    // unnoticed.
    std::size_t pages;
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

// A row of short cells is 20 + 7 * 22 = 174 characters, 1740 px in the ten-pixel font, and fits
// this width on one line.
constexpr PageArea kWide{2000, 1000};
// Ten rows end at 195, past 222 - 28 only with the tenth: the page ends with the last line.
constexpr PageArea kTenRows{2000, 222};

class StreamedReport : public ::testing::TestWithParam<StreamCase> {};

// The long surname with its digit has 47 characters, so its line is 20 + 47 + 6 * 22 = 199
// characters, 1990 px on a page 500 wide. 95 rows take 8 pages, not 10, because the five lines
// above stand on the first page only. The three form feeds in ControlCharacters each begin a new
// page, hence 4.
INSTANTIATE_TEST_SUITE_P(
    ReportLines, StreamedReport,
    ::testing::Values(
        StreamCase{"EmptyTable", {}, kWide, 1},
        StreamCase{"LongNamesWrap", People(3, Cp("Константинопольский-Задунайский-Преображенский")), {500, 1000}, 1},
        StreamCase{"LastRowEndsThePageExactly", People(10), kTenRows, 1},
        StreamCase{"OneRowPastAFullPage", People(11), kTenRows, 2}, StreamCase{"ManyPages", People(95), kTenRows, 8},
        StreamCase{"ControlCharacters", {{"\f\f", "a\tb", "c\nd", "e\rf", "\x01", "", "\f"}, {"x"}}, kWide, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(StreamedReport, PagesAreThoseOfTheGatheredLines) {
    const StreamCase& c = GetParam();
    const auto grid = GridOf(c.rows);
    const std::vector<LaidOutPage> gathered =
        LayOutLines(Gathered(ReportLines(*grid, Cp("5А"), Cp("Физика"), "12.05.2004")), TenPixelFont(), c.page);
    ASSERT_EQ(gathered.size(), c.pages);

    std::size_t made = 0;
    const PrintedLines report = ReportLines(*grid, Cp("5А"), Cp("Физика"), "12.05.2004");
    // Wraps the report's own line function to count its calls. The lambda refers to made and
    // report, so both must outlive streamed.
    PageByPage streamed(PrintedLines(report.count,
                                     [&](std::size_t index) {
                                         ++made;
                                         return report.line(index);
                                     }),
                        TenPixelFont(), c.page);
    std::size_t page = 0;
    // Next gives an empty optional once no page is left. The check of the index comes first, so
    // that surplus pages stop the test before it reads past the end of gathered.
    while (const std::optional<LaidOutPage> next = streamed.Next()) {
        ASSERT_LT(page, gathered.size());
        EXPECT_EQ(next->runs, gathered[page].runs) << "page " << page;
        // One line may be made ahead of those done. Making the whole report up front would fail
        // here on the first page of a long one.
        EXPECT_LE(made, streamed.LinesDone() + 1) << "page " << page;
        ++page;
    }
    EXPECT_EQ(page, gathered.size());
    // Together with the equal pages, this total means that no line is made a second time when it
    // meets a page break.
    EXPECT_EQ(made, c.rows.size() + 5);
}

} // namespace
