/*
 * Checks how test result files on disk become a gradebook table of people, tests, marks and
 * totals. A case in the tree-based tests first writes files into a temporary directory, then reads
 * them into a Gradebook, wraps that in a GradebookModel and compares the displayed text with a
 * literal table. Because the book is read from disk in one go, files and directories have to be in
 * place before Read is called. Further tests take the parts separately: the parsing of dates, the
 * order of columns, the tint of a mark and the lookup of a listed subject. Two parameterized
 * suites share the same fixture, one for grouping records into people, the other for files cut
 * short.
 */
#include "gradebook/Gradebook.h"
#include "gradebook/GradebookModel.h"
#include "gradebook/TestDates.h"

#include "testkit/Fixture.h"
#include "text/Cp1251.h"
#include "ui/DropDownList.h"

#include <QAbstractItemModelTester>
#include <cctype>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

using Table = std::vector<std::vector<std::string>>;

// An invalid QVariant also ends up as an empty string here, so a comparison of texts can't tell
// "no data" from "empty text". Where that matters, the tests call isValid() on the QVariant
// itself.
std::string Utf8(const QVariant& value) {
    return value.toString().toStdString();
}

// Every cell's text, row by row, the header first.
Table Rendered(const GradebookModel& model) {
    // Starts with one empty row, which the loop below fills with the header. Body row n of the
    // model is therefore table[n + 1].
    Table table(1);
    for (int col = 0; col < model.columnCount(); ++col) {
        table[0].push_back(Utf8(model.headerData(col, Qt::Horizontal, Qt::DisplayRole)));
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        auto& line = table.emplace_back();
        for (int col = 0; col < model.columnCount(); ++col) {
            // data() without an argument asks for Qt::DisplayRole, the same role as the header
            // texts above.
            line.push_back(Utf8(model.index(row, col).data()));
        }
    }
    return table;
}

// The test sources hold UTF-8 literals, while the gradebook functions take names in the encoding
// Cp produces. Inputs and expected columns both go through here, so they are compared in one
// encoding.
std::vector<std::string> Cps(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    for (const auto& text : utf8) {
        out.push_back(Cp(text));
    }
    return out;
}

// The arguments after the names are the time, the number of questions, the number of correct
// answers and the mark. Mark 4 gives 8 correct of 10, but mark 200 gives 400 of 10, so use this
// only where the answers don't matter. A test that looks at them should call Person directly.
TResultRec Marked(std::string_view surname, std::string_view first, std::string_view patronymic, std::uint8_t mark) {
    return Person(surname, first, patronymic, 45000.5, 10, mark * 2, mark);
}

// A case's description as a test name: its words run together.
std::string CaseName(std::string_view what) {
    // GoogleTest accepts only ASCII letters, digits and underscores in a parameterized test's
    // name. "a whole file" becomes "AWholeFile": a character that isn't alphanumeric is dropped
    // and makes the next kept one upper case. In the C locale the bytes of Cyrillic letters are
    // dropped the same way.
    std::string name;
    bool upper = true;
    for (const char ch : what) {
        // The cast to unsigned char is required: passing a negative char to isalnum or toupper is
        // undefined, and the UTF-8 bytes of Cyrillic letters are negative where char is signed.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// One result file to be written. The date is its listed name without the extension and needn't be
// a real date: one test below uses "x".
struct TestFile {
    std::string date;
    std::vector<TResultRec> records;
};

// Gives each test its own temporary data tree with one fixed group and subject, so that cases need
// to spell out only the tests and their records.
class GradebookOfTree : public ::testing::Test {
protected:
    // An empty list of records still creates a file. Such a test counts as taken by no one, unlike
    // a test whose file can't be opened, which shows dashes.
    void Write(const std::vector<TestFile>& tests) {
        for (const auto& test : tests) {
            tree.Results("5А", "Физика", test.date, test.records);
        }
    }
    // For tests that put raw bytes, odd file names or directories beside the files Write makes.
    fs::path SubjectDir() const { return tree.Subject("5А", "Физика"); }
    // Reads the tree afresh at each call and returns a book of its own, so whatever a test wants
    // to see in it must be written beforehand.
    Gradebook Read() const { return ReadGradebook(dirs, Cp("5А"), Cp("Физика")); }

    // Must stay declared before tree and dirs: members are initialized in declaration order and
    // both take its path. It is also destroyed after them.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    DataDirs dirs = DataDirs::At(tmp.Path());
};

// People's rows: names, then each test's cell, then tests taken and mean mark; the two total rows after them.
struct GroupingCase {
    const char* what;
    std::vector<TestFile> tests;
    // The width of a row depends on the case: three names, one cell for each test, then two
    // totals. A case with three tests has rows of eight cells.
    Table rows;
    // GoogleTest finds this by argument-dependent lookup and prints the description for a failing
    // case, instead of a dump of the struct's bytes.
    friend void PrintTo(const GroupingCase& c, std::ostream* os) { *os << c.what; }
};

class Grouping : public GradebookOfTree, public ::testing::WithParamInterface<GroupingCase> {};

// A person is the exact triple of surname, first name and patronymic. Rows are compared as a
// whole, so a wrong order fails just as a wrong mark does.
TEST_P(Grouping, OnePersonPerExactNameInByteOrder) {
    Write(GetParam().tests);
    GradebookModel model(Read());
    // Exercises the model's indexes, parents and roles when constructed. In Fatal mode a broken
    // model contract aborts the test program rather than failing this one test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Table table = Rendered(model);
    table.erase(table.begin());
    // With the header gone, this cuts the totals off the end. The subtraction is unsigned, so the
    // table must still hold at least kTotalRows rows.
    table.resize(table.size() - GradebookModel::kTotalRows);
    EXPECT_EQ(table, GetParam().rows);
}

// The mean is taken over records, not over tests: in the second case Иванов has 2, 5 and 4 in two
// tests, which gives 11 / 3 = 3.67 with "2" tests taken. The byte order is that of Windows-1251,
// where Ё (0xA8) and ё (0xB8) come before А (0xC0), which is why Ёлкин stands above Абрамов.
const GroupingCase kGroupingCases[] = {
    {"equal names in one test make one person, marks in file order",
     {{"1.09.2024",
       {Marked("Иванов", "Иван", "Ильич", 3), Marked("Петров", "Пётр", "", 4), Marked("Иванов", "Иван", "Ильич", 5)}}},
     {{"Иванов", "Иван", "Ильич", "3/5", "1", "4.00"}, {"Петров", "Пётр", "", "4", "1", "4.00"}}},
    {"the same name in several tests is one row; a test not taken is empty",
     {{"1.09.2024", {Marked("Иванов", "Иван", "Ильич", 2)}},
      {"8.09.2024", {Marked("Петров", "Пётр", "", 4)}},
      {"15.09.2024", {Marked("Иванов", "Иван", "Ильич", 5), Marked("Иванов", "Иван", "Ильич", 4)}}},
     {{"Иванов", "Иван", "Ильич", "2", "", "5/4", "2", "3.67"}, {"Петров", "Пётр", "", "", "4", "", "1", "4.00"}}},
    {"names equal but for one byte are different people",
     {{"1.09.2024",
       {Marked("Иванов", "Иван", "Ильич", 5), Marked("Иванова", "Иван", "Ильич", 4),
        Marked("Иванов", "Иван", "Ильичь", 3), Marked("Иванов", "Иваа", "Ильич", 2),
        Marked("иванов", "Иван", "Ильич", 1)}}},
     {{"Иванов", "Иваа", "Ильич", "2", "1", "2.00"},
      {"Иванов", "Иван", "Ильич", "5", "1", "5.00"},
      {"Иванов", "Иван", "Ильичь", "3", "1", "3.00"},
      {"Иванова", "Иван", "Ильич", "4", "1", "4.00"},
      {"иванов", "Иван", "Ильич", "1", "1", "1.00"}}},
    {"the same surname and first name are ordered by the patronymic",
     {{"1.09.2024",
       {Marked("Иванов", "Иван", "Петрович", 3), Marked("Иванов", "Иван", "Ильич", 4),
        Marked("Иванов", "Иван", "Андреевич", 5)}}},
     {{"Иванов", "Иван", "Андреевич", "5", "1", "5.00"},
      {"Иванов", "Иван", "Ильич", "4", "1", "4.00"},
      {"Иванов", "Иван", "Петрович", "3", "1", "3.00"}}},
    {"rows in byte order: empty first, then digits, Latin, Ё, ё, А..Я, а..я",
     {{"1.09.2024",
       {Marked("абрамов", "", "", 1), Marked("Петров", "", "", 2), Marked("ёжиков", "", "", 3),
        Marked("Ёлкин", "", "", 4), Marked("Zorin", "", "", 5), Marked("7", "", "", 2), Marked("", "", "", 3),
        Marked("Абрамов", "", "", 4)}}},
     {{"", "", "", "3", "1", "3.00"},
      {"7", "", "", "2", "1", "2.00"},
      {"Zorin", "", "", "5", "1", "5.00"},
      {"Ёлкин", "", "", "4", "1", "4.00"},
      {"ёжиков", "", "", "3", "1", "3.00"},
      {"Абрамов", "", "", "4", "1", "4.00"},
      {"Петров", "", "", "2", "1", "2.00"},
      {"абрамов", "", "", "1", "1", "1.00"}}},
    {"empty names are a person like any other; a name ending where another goes on sorts first",
     {{"1.09.2024", {Marked("", "", "", 4), Marked("Ли", "", "", 3), Marked("", "", "Ильич", 5)}},
      {"2.09.2024", {Marked("", "", "", 2), Marked("Ли", "", "Ан", 5)}}},
     {{"", "", "", "4", "2", "2", "3.00"},
      {"", "", "Ильич", "5", "", "1", "5.00"},
      {"Ли", "", "", "3", "", "1", "3.00"},
      {"Ли", "", "Ан", "", "5", "1", "5.00"}}},
};

// The generated names must differ within the suite, so two descriptions may not be equal once
// punctuation and letter case at word starts are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, Grouping, ::testing::ValuesIn(kGroupingCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// Day and month may have one or two digits, the year exactly four, and nothing may stand before or
// after. The parts must also form a date that exists: 29.02.2024 passes, 29.02.2023 doesn't, and
// QDate has no year 0, so 1.1.0001 is the earliest case accepted.
TEST(TestDate, ReadsOnlyRealCalendarDatesOfTheDateListsForm) {
    const struct {
        const char* name;
        // Holds nullopt for a name that must be refused.
        std::optional<QDate> date;
    } cases[] = {
        {"12.05.2004", QDate(2004, 5, 12)},
        {"1.5.2004", QDate(2004, 5, 1)},
        {"01.5.2004", QDate(2004, 5, 1)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"29.02.2023", std::nullopt},
        {"31.04.2024", std::nullopt},
        {"0.05.2004", std::nullopt},
        {"12.13.2004", std::nullopt},
        {"12.00.2004", std::nullopt},
        {"12.05.04", std::nullopt},
        {"12.05.20045", std::nullopt},
        {"012.05.2004", std::nullopt},
        {"12.005.2004", std::nullopt},
        {"12.05.2004x", std::nullopt},
        {" 12.05.2004", std::nullopt},
        {"12/05/2004", std::nullopt},
        {"12.05.", std::nullopt},
        {"12..2004", std::nullopt},
        {"", std::nullopt},
        {"1.1.0000", std::nullopt},
        {"31.12.9999", QDate(9999, 12, 31)},
        {"1.1.0001", QDate(1, 1, 1)},
        {"12.05.2004.bak", std::nullopt},
        {"итог", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestDate(c.name), c.date) << c.name;
    }
}

// Real dates come first in calendar order, then the other names in the date list's order. That
// order isn't the bytes' order: "итог" precedes "zachet" although its first byte is higher.
// "31.04.2024" looks like a date but doesn't exist, so it goes with the other names.
TEST(GradebookColumns, DatesByDateThenTheRestAsTheDateListShowsThem) {
    const struct {
        const char* what;
        std::vector<std::string> listed; // as the listing gives them: byte order of the full names
        std::vector<std::string> columns;
    } cases[] = {
        {"dates by date, not by text",
         {"01.10.2024", "1.9.2024", "15.09.2024", "2.09.2024"},
         {"1.9.2024", "2.09.2024", "15.09.2024", "01.10.2024"}},
        {"across years", {"01.01.2025", "31.12.2024"}, {"31.12.2024", "01.01.2025"}},
        {"non-dates after the dates",
         {"31.04.2024", "итог", "1.09.2024", "zachet"},
         {"1.09.2024", "31.04.2024", "итог", "zachet"}},
        {"equal dates of different spellings keep the date list's order",
         {"01.09.2024", "1.09.2024", "1.9.2024", "01.9.2024"},
         {"01.09.2024", "01.9.2024", "1.09.2024", "1.9.2024"}},
        {"a name listed twice (file and directory) is one column",
         {"x", "1.09.2024", "x", "1.09.2024"},
         {"1.09.2024", "x"}},
        {"no tests", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GradebookColumns(Cps(c.listed)), Cps(c.columns)) << c.what;
    }
}

TEST(GradebookColumns, NamesThatAreNoDatesStandAsTheSortedDateListHasThem) {
    // Collation and byte order disagree on every pair here.
    const std::vector<std::string> listed =
        Cps({"B", "a", "b", "Ёж", "Яблоко", "ель", "ёлка", "яма", "10", "9", "\x98", "_x"});
    // The expected order comes from a sorted DropDownList itself, not from a literal, so the test
    // ties the columns to the control's own sorting. None of these names is a date or occurs
    // twice, so neither date order nor the merging of duplicates plays a part.
    DropDownList list;
    list.SetSorted(true);
    list.AddItems(listed);
    std::vector<std::string> shown;
    for (int i = 0; i < list.ItemCount(); ++i) {
        shown.push_back(list.Item(i));
    }
    EXPECT_EQ(GradebookColumns(listed), shown);
}

TEST_F(GradebookOfTree, ColumnsAreTheDateListsNamesEachFileReadAsItsDateWouldBe) {
    // Ильин's mean of 4.00 comes from the two files that open, (5 + 3) / 2. The columns with
    // dashes count neither as tests taken nor towards a mean.
    Write({{"12.05.2004", {Marked("Ильин", "", "", 5)}}, {"x", {Marked("Ильин", "", "", 3)}}});
    fs::create_directory(SubjectDir() / "x");                        // "x" twice: the file and a directory
    fs::create_directory(SubjectDir() / "dir");                      // a directory alone has no file to read
    testkit::TreeWriter::WriteBytes(SubjectDir() / "notes.txt", {}); // read as "notes.res", which is missing
    GradebookModel model(Read());
    const Table expected = {
        {"Фамилия", "Имя", "Отчество", "12.05.2004", "dir", "notes", "x", "Тестов", "Средний балл"},
        {"Ильин", "", "", "5", "—", "—", "3", "2", "4.00"},
        {"Человек", "", "", "1", "—", "—", "1", "", ""},
        {"Средний балл", "", "", "5.00", "—", "—", "3.00", "", "4.00"},
    };
    EXPECT_EQ(Rendered(model), expected);
    // Warnings come in column order, one for each unopened file. The directory "x" causes none,
    // because the file of the same listed name opens.
    EXPECT_EQ(GradebookWarnings(model.Book()),
              QStringList({QStringLiteral("dir: ошибка открытия файла, результатов нет."),
                           QStringLiteral("notes: ошибка открытия файла, результатов нет.")}));
}

// A file is read as the date list's name finds it: composed or decomposed, its extension in any case (as older
// testing software writes "12.05.2004.RES"); two entries of one listed name are read as neither.
TEST_F(GradebookOfTree, AFileIsReadByItsListedNameWithItsExtensionInAnyCaseAndTwoSpellingsByNeither) {
    Write({{"1.09.2024", {Marked("Ильин", "", "", 5)}}});
    // Raw bytes of a one-record file, written under several names below. The mark 4 differs from
    // the 5 in the ordinary file, so the expected cells show which file was read.
    const auto onDisk = testkit::TreeWriter::Concat({Marked("Ильин", "", "", 4)});
    testkit::TreeWriter::WriteBytes(SubjectDir() / "заче\u0308т.res", onDisk); // "ё" as "е" and a diaeresis
    testkit::TreeWriter::WriteBytes(SubjectDir() / "и\u0306тог.res", onDisk);  // "йтог" in both spellings
    testkit::TreeWriter::WriteBytes(SubjectDir() / "йтог.res", onDisk);
    testkit::TreeWriter::WriteBytes(SubjectDir() / "2.09.2024.RES", onDisk);
    // Needs a file system that tells letter case apart. Where case is folded, the second write
    // would land on the same file, leaving a single entry that can be read. The two spellings of
    // "йтог" likewise need one that keeps composed and decomposed names separate.
    testkit::TreeWriter::WriteBytes(SubjectDir() / "опрос.res", onDisk); // in two cases
    testkit::TreeWriter::WriteBytes(SubjectDir() / "опрос.Res", onDisk);
    GradebookModel model(Read());
    const Table expected = {
        {"Фамилия", "Имя", "Отчество", "1.09.2024", "2.09.2024", "зачёт", "йтог", "опрос", "Тестов", "Средний балл"},
        {"Ильин", "", "", "5", "4", "4", "—", "—", "3", "4.33"},
        {"Человек", "", "", "1", "1", "1", "—", "—", "", ""},
        {"Средний балл", "", "", "5.00", "4.00", "4.00", "—", "—", "", "4.33"},
    };
    // Ильин has taken three tests with a mean of (5 + 4 + 4) / 3 = 4.33; the two ambiguous names
    // add nothing.
    EXPECT_EQ(Rendered(model), expected);
}

// One way of cutting the middle test's file short, with what must remain visible of it and of its
// neighbours.
struct FailureCase {
    const char* what;
    // A record takes 120 bytes, so 250 bytes hold two whole records and 10 bytes of the third,
    // while 100 bytes hold none.
    std::size_t keepBytes; // of three records' 360 bytes
    // Expected state of the damaged test alone. A file of 0 bytes ends on a record boundary and so
    // counts as Whole.
    GradebookTest::Read read;
    Table rows;          // surname and the three tests' cells
    const char* warning; // empty for none
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }
};

class Failures : public GradebookOfTree, public ::testing::WithParamInterface<FailureCase> {};

// The file to be cut lies between two intact ones by date, so the cells on both sides show that an
// error in one column leaves the others alone.
TEST_P(Failures, KeepTheRecordsReadAndStopNoOtherColumn) {
    const auto& c = GetParam();
    Write({{"1.09.2024", {Marked("Сидоров", "", "", 4)}}, {"8.09.2024", {Marked("Ярцев", "", "", 2)}}});
    auto bytes = testkit::TreeWriter::Concat(
        {Marked("Петров", "", "", 5), Marked("Сидоров", "", "", 3), Marked("Петров", "", "", 4)});
    // Shortens the file as long as keepBytes is at most 360; a larger value would append zero
    // bytes instead.
    bytes.resize(c.keepBytes);
    testkit::TreeWriter::WriteBytes(SubjectDir() / "2.09.2024.res", bytes);

    GradebookModel model(Read());
    // An ASSERT, because the next line indexes Tests()[1]. By date that is 2.09.2024, the file cut
    // above.
    ASSERT_EQ(model.Book().TestCount(), 3);
    EXPECT_EQ(model.Book().Tests()[1].read, c.read) << c.what;
    const Table table = Rendered(model);
    Table rows;
    // Row 0 is the header. Adding kTotalRows on the left avoids an unsigned subtraction that would
    // wrap around for a short table.
    for (std::size_t row = 1; row + GradebookModel::kTotalRows < table.size(); ++row) {
        // Columns 1 and 2, first name and patronymic, are empty in these records and are left out.
        // Columns 3 to 5 are the three tests.
        rows.push_back({table[row][0], table[row][3], table[row][4], table[row][5]});
    }
    EXPECT_EQ(rows, c.rows) << c.what;
    // A partly read test is marked with an asterisk in its header, so the table itself shows that
    // marks may be missing.
    EXPECT_EQ(table[0][4], c.read == GradebookTest::Read::Partly ? "2.09.2024 *" : "2.09.2024") << c.what;
    // Joining an empty list gives an empty string, which is how a case with no warning matches.
    EXPECT_EQ(GradebookWarnings(model.Book()).join("\n").toStdString(), c.warning) << c.what;
}

// With 250 bytes Петров keeps the 5 from the first record but loses the 4 from the third, so the
// cell reads "5" instead of "5/4". A person whose records were all lost has no row unless another
// test has them: Петров is missing from the cases with 0 and 100 bytes.
const FailureCase kFailureCases[] = {
    {"a whole file",
     360,
     GradebookTest::Read::Whole,
     {{"Петров", "", "5/4", ""}, {"Сидоров", "4", "3", ""}, {"Ярцев", "", "", "2"}},
     ""},
    {"an empty file is read whole and has no one",
     0,
     GradebookTest::Read::Whole,
     {{"Сидоров", "4", "", ""}, {"Ярцев", "", "", "2"}},
     ""},
    {"a partial first record",
     100,
     GradebookTest::Read::Partly,
     {{"Сидоров", "4", "", ""}, {"Ярцев", "", "", "2"}},
     "2.09.2024: файл прочитан не до конца (Read beyond end of file), показаны записи до ошибки: 0."},
    {"a partial record after two",
     250,
     GradebookTest::Read::Partly,
     {{"Петров", "", "5", ""}, {"Сидоров", "4", "3", ""}, {"Ярцев", "", "", "2"}},
     "2.09.2024: файл прочитан не до конца (Read beyond end of file), показаны записи до ошибки: 2."},
};

INSTANTIATE_TEST_SUITE_P(Cases, Failures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// A file that fails to open differs from an empty one: its cells show dashes even in the total
// rows, where an empty file gives a count of 0. Сидоров's count and mean come from the one
// readable test.
TEST_F(GradebookOfTree, FilesThatCannotBeOpenedShowDashesAndAWarningEach) {
    Write({{"1.09.2024", {Marked("Сидоров", "", "", 4)}}});
    fs::create_directory(SubjectDir() / "2.09.2024.res"); // a directory where the file should be
    fs::create_directory(SubjectDir() / "3.09.2024.d");   // no file at all
    GradebookModel model(Read());
    const Table expected = {
        {"Фамилия", "Имя", "Отчество", "1.09.2024", "2.09.2024", "3.09.2024", "Тестов", "Средний балл"},
        {"Сидоров", "", "", "4", "—", "—", "1", "4.00"},
        {"Человек", "", "", "1", "—", "—", "", ""},
        {"Средний балл", "", "", "4.00", "—", "—", "", "4.00"},
    };
    EXPECT_EQ(Rendered(model), expected);
    EXPECT_EQ(GradebookWarnings(model.Book()).size(), 2);
    // Column 4 is 2.09.2024. The reason is given on a person's own cell too, not just in the list
    // of warnings.
    EXPECT_EQ(model.index(0, 4).data(Qt::ToolTipRole).toString(), QStringLiteral("файл теста не открылся"));
}

// The people row counts persons while the mean row averages records: on 1.09.2024 А has two marks,
// so there are 2 people but a mean of (5 + 2 + 3) / 3 = 3.33. The overall mean is again over
// records, not a mean of the columns' means. Marks off the usual scale, 200 and 0, count like the
// others.
TEST_F(GradebookOfTree, TotalsCountPeopleAndTestsAndAverageEveryRecord) {
    Write({
        {"1.09.2024", {Marked("А", "", "", 5), Marked("Б", "", "", 2), Marked("А", "", "", 3)}},
        {"2.09.2024", {Marked("Б", "", "", 4)}},
        {"3.09.2024", {}},
        {"4.09.2024", {Marked("В", "", "", 200), Marked("А", "", "", 0)}},
    });
    GradebookModel model(Read());
    // А: two tests, three records, mean 8/3; Б: 2 and 4; В: 200; all six records average 214/6.
    const Table expected = {
        {"Фамилия", "Имя", "Отчество", "1.09.2024", "2.09.2024", "3.09.2024", "4.09.2024", "Тестов", "Средний балл"},
        {"А", "", "", "5/3", "", "", "0", "2", "2.67"},
        {"Б", "", "", "2", "4", "", "", "2", "3.00"},
        {"В", "", "", "", "", "", "200", "1", "200.00"},
        {"Человек", "", "", "2", "1", "0", "2", "", ""},
        {"Средний балл", "", "", "3.33", "4.00", "", "100.00", "", "35.67"},
    };
    EXPECT_EQ(Rendered(model), expected);
    // Rows 0 to 2 are people, row 3 counts people and row 4 holds the means. Columns 3 to 6 are
    // tests, 7 is the tests taken and 8 the mean.
    const int meanColumn = model.columnCount() - 1;
    // NumberRole carries the unrounded value, 8 / 3, where the cell shows "2.67".
    EXPECT_DOUBLE_EQ(model.index(0, meanColumn).data(GradebookModel::NumberRole).toDouble(), 8.0 / 3);
    EXPECT_DOUBLE_EQ(model.index(4, meanColumn).data(GradebookModel::NumberRole).toDouble(), 214.0 / 6);
    // No records means no mean, so the role yields an invalid QVariant and not 0. The count of
    // people for the same test, on the next line, is a genuine 0.
    EXPECT_FALSE(model.index(4, 5).data(GradebookModel::NumberRole).isValid()); // a test no one took
    EXPECT_EQ(model.index(3, 5).data(GradebookModel::NumberRole), QVariant(0));
    EXPECT_EQ(model.index(3, 6).data(GradebookModel::NumberRole), QVariant(2));
    // A mark of 0 is a number too and must not be mistaken for a missing result.
    EXPECT_EQ(model.index(0, 6).data(GradebookModel::NumberRole), QVariant(0));
    EXPECT_FALSE(model.index(0, 3).data(GradebookModel::NumberRole).isValid()); // "5/3" stays text
}

// The time of day is the fraction of the day in the record's time: 45000.5 gives 12:00:00 and
// 45000.75 gives 18:00:00. Б's NaN stands for no time, and the text then leaves that part out.
TEST_F(GradebookOfTree, CellsTellCorrectAnswersAndTimeAndAreTintedOnlyOnTheScale) {
    Write({{"1.09.2024",
            {Person("А", "", "", 45000.5, 10, 7, 4), Person("А", "", "", 45000.75, 20, 19, 5),
             Person("Б", "", "", std::nan(""), 8, 8, 5), Person("В", "", "", 45000.5, 5, 0, 9)}},
           {"2.09.2024", {Person("А", "", "")}}});
    GradebookModel model(Read());
    // А is in row 0, Б in row 1 and В in row 2; column 3 is the first test.
    const QModelIndex several = model.index(0, 3);
    const QModelIndex noTime = model.index(1, 3);
    EXPECT_EQ(several.data(Qt::ToolTipRole).toString(),
              QStringLiteral("оценка 4: верных 7 из 10, время 12:00:00\nоценка 5: верных 19 из 20, время 18:00:00"));
    // The accessible text has the same parts as the tooltip but joins them with "; " where the
    // tooltip starts a new line.
    EXPECT_EQ(several.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("оценка 4: верных 7 из 10, время 12:00:00; оценка 5: верных 19 из 20, время 18:00:00"));
    // With a single result the tooltip leaves out the mark, which the cell already shows. The
    // accessible text on the next line still begins with it.
    EXPECT_EQ(noTime.data(Qt::ToolTipRole).toString(), QStringLiteral("верных 8 из 8"));
    EXPECT_EQ(noTime.data(Qt::AccessibleTextRole).toString(), QStringLiteral("оценка 5: верных 8 из 8"));
    // В didn't take the second test. The display text is empty there, so the accessible text says
    // so in words, while the tooltip stays unset.
    EXPECT_EQ(model.index(2, 4).data(Qt::AccessibleTextRole).toString(), QStringLiteral("нет результата"));
    EXPECT_FALSE(model.index(2, 4).data(Qt::ToolTipRole).isValid());
    // 4 and 5 average 4.5, tinted as a 5; 9 is off the scale.
    EXPECT_EQ(several.data(Qt::BackgroundRole).value<QBrush>().color(), *GradebookModel::MarkTint(5));
    EXPECT_EQ(noTime.data(Qt::BackgroundRole).value<QBrush>().color(), *GradebookModel::MarkTint(5));
    // The mark 9 has no tint, so the role is invalid and the view keeps its own background. The
    // mark is still displayed.
    EXPECT_FALSE(model.index(2, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.index(2, 3).data().toString(), QStringLiteral("9"));
}

// The expected steps agree with rounding halves up to a whole mark: 4.5 falls with 5, 4.49 with 4,
// 2.5 with 3. Marks 2 and 1 share a step, and results that round to 0 or above 5, such as 0.4 and
// 5.5, get no colour.
TEST(MarkTint, EveryStepOfTheLegendHasItsOwnColourAndOthersNone) {
    const struct {
        double mark;
        int step; // index into the legend, -1 for none
    } cases[] = {{5, 0}, {4.5, 0}, {4.49, 1}, {4, 1},  {3, 2},    {2.5, 2},
                 {2, 3}, {1, 3},   {0.4, -1}, {0, -1}, {5.5, -1}, {200, -1}};
    const auto legend = GradebookModel::Legend();
    for (const auto& c : cases) {
        const auto tint = GradebookModel::MarkTint(c.mark);
        if (c.step < 0) {
            EXPECT_FALSE(tint) << c.mark;
        } else {
            // Stops here if there is no tint, since the next line dereferences the optional.
            ASSERT_TRUE(tint) << c.mark;
            EXPECT_EQ(*tint, legend[static_cast<std::size_t>(c.step)].colour) << c.mark;
        }
    }
}

// The tree has subject Физика under group 5А and a second group, 10Б, with no subject. A subject
// must therefore be listed under the very group asked for, and the group name must match in full:
// the prefix "5" and the path-like "5А/Физика" are both refused.
TEST_F(GradebookOfTree, ListedSubjectNeedsBothNamesListed) {
    Write({{"1.09.2024", {}}});
    tree.Group("10Б");
    EXPECT_TRUE(IsListedSubject(dirs, Cp("5А"), Cp("Физика")));
    EXPECT_FALSE(IsListedSubject(dirs, Cp("5А"), Cp("Химия")));
    EXPECT_FALSE(IsListedSubject(dirs, Cp("10Б"), Cp("Физика")));
    EXPECT_FALSE(IsListedSubject(dirs, Cp("5"), Cp("Физика")));
    EXPECT_FALSE(IsListedSubject(dirs, Cp("5А/Физика"), Cp("")));
}

} // namespace
