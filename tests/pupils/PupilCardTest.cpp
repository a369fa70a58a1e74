/*
 * Builds pupil cards from small trees of result files and checks their rows, means and warnings. A
 * card starts from an ArchiveState, which says where a person has tests, and then takes the
 * records from the files themselves, so most tests change or damage files around that step. Other
 * tests cover the choice of that state when a card is opened and the search for a person by the
 * text of the full name. Names go in as code page 1251 and are compared as UTF-8 where cells or
 * subjects are checked.
 */
#include "ArchiveFixture.h"

#include "pupils/Archive.h"
#include "pupils/CardSource.h"
#include "pupils/PupilCard.h"
#include "pupils/PupilCardOutput.h"
#include "text/Cp1251.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// The right answers follow from the mark, so a row can be checked by eye: mark 4 gives 8 right of
// 10. The fraction of the time is the time of day, so 45000.5 shows as 12:00:00.
TResultRec Marked(std::string_view surname, std::uint8_t mark, double time = 45000.5) {
    return Person(surname, "Анна", "Ильинична", time, 10, mark * 2, mark);
}

// Every cell of the card as UTF-8, row by row, the header first.
std::vector<std::vector<std::string>> Cells(const PupilCard& card) {
    // Reads the card through its output table, so the tests see the formatted text and the mean
    // rows as well as the records. Cell takes the column first.
    const PupilCardOutput output(card);
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < output.Cells().RowCount(); ++row) {
        auto& line = rows.emplace_back();
        for (int col = 0; col < output.Cells().ColCount(); ++col) {
            line.push_back(DecodeCp1251(output.Cells().Cell(col, row)).toStdString());
        }
    }
    return rows;
}

class CardOfTree : public ::testing::Test {
protected:
    // Makes a new Archive on each call, so the card reflects the files written so far. The state
    // is a reference taken from that Archive and is used before it goes out of scope.
    PupilCard Card(std::string_view surname) {
        Archive archive(fixture.Dirs());
        const ArchiveState& state = archive.Refresh();
        return ReadPupilCard(*fixture.Dirs().ResultsDir(), state, {Cp(surname), Cp("Анна"), Cp("Ильинична")}, 4);
    }
    ArchiveFixture fixture;
    // Declared after the fixture because members are initialised in order of declaration and this
    // one refers into it.
    const testkit::TreeWriter& tree = fixture.Tree();
};

TEST_F(CardOfTree, GroupsEveryRecordBySubjectAcrossGroupsInDateOrderWithMeans) {
    // 7:00 and 8:30 in the morning.
    const double seven = 45000 + 7.0 / 24;
    // An hour is 1/24 of a day. Neither fraction is exact in binary, yet the card must show
    // 07:00:00 and 08:30:00 to the second.
    const double half8 = 45000 + 8.5 / 24;
    // Written out of order on purpose: sorted as text, 10.09 would come before 2.09. Likewise
    // "итоговый" is written before a dated test and must come after it.
    tree.Results("5А", "Физика", "10.09.2024", {Marked("Ли", 3, seven), Marked("Ким", 5)});
    tree.Results("5А", "Физика", "2.09.2024", {Marked("Ли", 4, half8)});
    // Two records of hers in one file both count, and they keep the order of the file.
    tree.Results("6А", "Физика", "1.09.2025", {Marked("Ли", 5), Marked("Ли", 2)});
    tree.Results("5А", "Алгебра", "итоговый", {Marked("Ли", 5)});
    tree.Results("5А", "Алгебра", "3.09.2024", {Marked("Ли", 4)});
    // Someone of the same surname and first name but another patronymic is not her.
    tree.Results("5А", "Алгебра", "4.09.2024", {Person("Ли", "Анна", "Петровна", 45000.5, 10, 2, 1)});

    const PupilCard card = Card("Ли");
    EXPECT_EQ(card.Records(), 6);
    EXPECT_TRUE(card.warnings.isEmpty());
    // Means are taken over records: Алгебра (4+5)/2 = 4.50, Физика (4+3+5+2)/4 = 3.50. The last
    // row is 23/6 = 3.83, not the 4.00 that averaging the two subject means would give.
    const std::vector<std::vector<std::string>> expected = {
        {"Предмет", "Группа", "Дата", "Оценка", "Верных", "Вопросов", "Время"},
        {"Алгебра", "5А", "3.09.2024", "4", "8", "10", "12:00:00"},
        {"Алгебра", "5А", "итоговый", "5", "10", "10", "12:00:00"},
        {"Алгебра", "", "средняя", "4.50", "", "", ""},
        {"Физика", "5А", "2.09.2024", "4", "8", "10", "08:30:00"},
        {"Физика", "5А", "10.09.2024", "3", "6", "10", "07:00:00"},
        {"Физика", "6А", "1.09.2025", "5", "10", "10", "12:00:00"},
        {"Физика", "6А", "1.09.2025", "2", "4", "10", "12:00:00"},
        {"Физика", "", "средняя", "3.50", "", "", ""},
        {"Все предметы", "", "средняя", "3.83", "", "", ""},
    };
    EXPECT_EQ(Cells(card), expected);
}

TEST_F(CardOfTree, NamesTheFilesOfHerSubjectsThatCouldNotBeReadAsTheGradebookDoes) {
    tree.Results("5А", "Физика", "1.09.2024", {Marked("Ли", 4)});
    // Two whole records and 7 bytes of a third, so reading stops at the end of the file. The
    // warning counts only her records before the error, hence 1 and not 2.
    auto partial = testkit::TreeWriter::Concat({Marked("Ли", 5), Marked("Ким", 3)});
    partial.resize(partial.size() + 7);
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "2.09.2024.res", partial);
    // A directory with the name of a result file is found in the listing but cannot be opened as a
    // file.
    fs::create_directories(tree.Subject("5А", "Физика") / "3.09.2024.res");
    // A subject she has no test in is not hers to warn of.
    fs::create_directories(tree.Subject("5Б", "Химия") / "3.09.2024.res");

    const PupilCard card = Card("Ли");
    EXPECT_EQ(card.Records(), 2);
    const QStringList expected = {
        QStringLiteral("5А, Физика, 2.09.2024: файл прочитан не до конца (Read beyond end of file), показаны записи "
                       "до ошибки: 1."),
        QStringLiteral("5А, Физика, 3.09.2024: ошибка открытия файла, результатов нет.")};
    EXPECT_EQ(card.warnings, expected);
}

// What happens to her file of 5А Химия between the search and the card.
struct LaterChange {
    const char* name;
    std::function<void(const testkit::TreeWriter&)> change;
    // Records, sum of marks and subjects are those of the whole card. The file of Физика with its
    // mark 4 stays untouched, so 1 record and a sum of 4 is what remains when Химия gives nothing.
    int records;
    std::int64_t markSum;
    std::vector<std::string> subjects;
    QStringList warnings;
};

void PrintTo(const LaterChange& change, std::ostream* out) {
    *out << change.name;
}

class CardAfterSearch : public ::testing::TestWithParam<LaterChange> {
protected:
    ArchiveFixture fixture;
};

TEST_P(CardAfterSearch, ReadsHerFilesAsTheyAreWhenItIsMade) {
    const testkit::TreeWriter& tree = fixture.Tree();
    tree.Results("5А", "Физика", "1.09.2024", {Marked("Ли", 4)});
    tree.Results("5А", "Химия", "1.09.2024", {Marked("Ли", 3), Marked("Ким", 5)});
    Archive archive(fixture.Dirs());
    // Copied before the change, so the card is made from a state that still lists her in the file
    // of Химия.
    const ArchiveState state = archive.Refresh();
    GetParam().change(tree);
    const PupilCard card =
        ReadPupilCard(*fixture.Dirs().ResultsDir(), state, {Cp("Ли"), Cp("Анна"), Cp("Ильинична")}, 2);
    EXPECT_EQ(card.Records(), GetParam().records);
    EXPECT_EQ(card.MarkSum(), GetParam().markSum);
    std::vector<std::string> subjects;
    for (const CardSubject& subject : card.subjects) {
        subjects.push_back(DecodeCp1251(subject.subject).toStdString());
    }
    EXPECT_EQ(subjects, GetParam().subjects);
    EXPECT_EQ(card.warnings, GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CardAfterSearch,
    ::testing::Values(
        LaterChange{"rewritten",
                    [](const testkit::TreeWriter& tree) {
                        // Two records in place of one: with Физика that makes 3 records and 4+2+5
                        // = 11.
                        tree.Results("5А", "Химия", "1.09.2024", {Marked("Ли", 2), Marked("Ли", 5)});
                    },
                    3,
                    11,
                    {"Физика", "Химия"},
                    {}},
        LaterChange{"removed",
                    [](const testkit::TreeWriter& tree) { fs::remove(tree.Subject("5А", "Химия") / "1.09.2024.res"); },
                    1,
                    4,
                    {"Физика"},
                    {}},
        LaterChange{
            "no longer hers",
            [](const testkit::TreeWriter& tree) { tree.Results("5А", "Химия", "1.09.2024", {Marked("Ким", 5)}); },
            1,
            4,
            {"Физика"},
            {}},
        LaterChange{"cut short",
                    [](const testkit::TreeWriter& tree) {
                        // One whole record and 3 bytes of another. The whole one still counts: 4+5
                        // = 9.
                        auto bytes = testkit::TreeWriter::Concat({Marked("Ли", 5)});
                        bytes.resize(bytes.size() + 3);
                        testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Химия") / "1.09.2024.res", bytes);
                    },
                    2,
                    9,
                    {"Физика", "Химия"},
                    {QStringLiteral("5А, Химия, 1.09.2024: файл прочитан не до конца (Read beyond end of file), "
                                    "показаны записи до ошибки: 1.")}},
        LaterChange{"made unreadable",
                    [](const testkit::TreeWriter& tree) {
                        // The file has to go first, since a directory cannot be created over it.
                        // Unlike a file that was removed, one that is there but cannot be opened
                        // is warned of.
                        const fs::path file = tree.Subject("5А", "Химия") / "1.09.2024.res";
                        fs::remove(file);
                        fs::create_directory(file);
                    },
                    1,
                    4,
                    {"Физика"},
                    {QStringLiteral("5А, Химия, 1.09.2024: ошибка открытия файла, результатов нет.")}}),
    [](const ::testing::TestParamInfo<LaterChange>& info) {
        // Test names may not hold spaces.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Where the card takes the list of her files from: what the search checked, or else the index as last written;
// with neither, from a check of the whole tree, which finds a file that has gained her since.
TEST(OpenPupilCard, TakesHerFilesFromTheSearchOrTheIndexElseChecksTheTree) {
    const PupilName li{Cp("Ли"), Cp("Анна"), Cp("Ильинична")};
    // The tree is made anew on each pass, so no index is left over from the pass before.
    for (const char* from : {"search", "index", "nothing"}) {
        SCOPED_TRACE(from);
        ArchiveFixture fixture;
        fixture.Tree().Results("5А", "Физика", "1.09.2024", {Marked("Ли", 4)});
        std::shared_ptr<const ArchiveState> searched;
        if (std::string(from) != "nothing") {
            Archive archive(fixture.Dirs());
            archive.Refresh();
            // The shared pointer keeps the state alive after its Archive is gone.
            searched = archive.Checked();
        }
        // Comes after the search, so neither the searched state nor the index knows of this file.
        fixture.Tree().Results("6А", "Химия", "2.09.2024", {Marked("Ли", 5)});
        // In the "index" pass the state is withheld although a search was made, which leaves only
        // the index it wrote.
        const OpenedCard opened = OpenPupilCard(fixture.Dirs(), li, std::string(from) == "search" ? searched : nullptr);
        if (std::string(from) == "nothing") {
            // No list was at hand, so the whole tree was checked and both files are already on the
            // card.
            EXPECT_EQ(opened.listed, nullptr);
            EXPECT_EQ(opened.card.Records(), 2);
        } else {
            ASSERT_NE(opened.listed, nullptr);
            EXPECT_EQ(opened.card.Records(), 1) << "the file gained later waits for the check of the tree";
            // The check of the tree finds the later file: 2 records, 4+5 = 9.
            const std::optional<PupilCard> rechecked = RecheckedPupilCard(fixture.Dirs(), *opened.listed, li, 2);
            ASSERT_TRUE(rechecked.has_value());
            EXPECT_EQ(rechecked->Records(), 2);
            EXPECT_EQ(rechecked->MarkSum(), 9);
        }
    }
}

TEST(PupilNamed, FindsTheOnePersonWhoseNamesReadAsTheText) {
    ArchiveState state;
    // The first and third people both read as "Ли Анна Ильинична", split differently between the
    // names. The second has no patronymic and reads as "Ли Анна", with no space left at the end.
    state.people = {{Cp("Ли"), Cp("Анна"), Cp("Ильинична")},
                    {Cp("Ли"), Cp("Анна"), {}},
                    {Cp("Ли Анна"), Cp("Ильинична"), {}},
                    {Cp("Ким"), Cp("Ира"), {}}};
    ArchiveSubject& subject = state.subjects.emplace_back();
    // The first number of each pair is a place in state.people. Ким, at place 3, is left out and
    // so has no test.
    subject.tests.emplace_back().people = {{0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(PupilNamed(state, Cp("Ли Анна")), (PupilName{Cp("Ли"), Cp("Анна"), {}}));
    EXPECT_EQ(PupilNamed(state, Cp("Ли Анна Ильинична")), std::nullopt) << "two people read so";
    EXPECT_EQ(PupilNamed(state, Cp("ли анна")), std::nullopt) << "the names exactly";
    EXPECT_EQ(PupilNamed(state, Cp("Ким Ира")), std::nullopt) << "no test of hers";
}

} // namespace
