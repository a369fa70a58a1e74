/*
 * Checks the way from a result file to the table on screen: reading records into a text grid,
 * sorting them by surname and writing the time of day as text. The fixture writes files under a
 * temporary directory and loads them by date into one grid, whose row 0 is the header and which
 * keeps one empty row below it when there is nothing to show. Sorting and time formatting are also
 * tested alone, against a plain bubble sort and against QLocale. Cell texts are Windows-1251, so
 * expected texts are converted before they are compared.
 */
#include "report/ResultTable.h"

#include "data/ResultFile.h"
#include "report/ResultCells.h"
#include "testkit/Fixture.h"
#include "tests/support/ModalWatcher.h"
#include "text/Cp1251.h"

#include <QAbstractItemModelTester>
#include <QTime>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// Starts at row 1 to leave out the header. A table with nothing to show therefore gives one empty
// string, not an empty vector.
std::vector<std::string> Column(const TextGridModel& grid, int col) {
    std::vector<std::string> cells;
    for (int row = 1; row < grid.RowCount(); ++row) {
        cells.emplace_back(grid.Cell(col, row));
    }
    return cells;
}

std::vector<std::string> Cps(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) {
        out.push_back(Cp(n));
    }
    return out;
}

class ResultTable : public ::testing::Test {
protected:
    void Load(const char* date) { LoadResults(grid, dirs, Cp("5А"), Cp("Физика"), Cp(date)); }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    DataDirs dirs = DataDirs::At(tmp.Path());
    TextGridModel grid{kResultColumns};
    // Follows the grid's model signals during each test and aborts the run on an inconsistency,
    // such as a row count that does not match the announced change. Declared after the grid, so it
    // is destroyed first.
    QAbstractItemModelTester tester{&grid, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ResultTable, PreparedTableHasHeadersWidthsAndOneEmptyRow) {
    // Starts from a used grid, so that the row count and the empty cells prove a reset and not
    // just the state of a new one.
    grid.SetRowCount(5);
    grid.SetCell(3, 1, "x");
    PrepareTable(grid);
    EXPECT_EQ(grid.RowCount(), 2);
    const char* headers[] = {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"};
    const int widths[] = {160, 160, 160, 118, 60, 50, 50};
    for (int col = 0; col < kResultColumns; ++col) {
        EXPECT_EQ(grid.Cell(col, 0), Cp(headers[col]));
        EXPECT_EQ(grid.Cell(col, 1), "");
        EXPECT_EQ(grid.ColWidth(col), widths[col]);
    }
}

TEST_F(ResultTable, LoadShowsEveryFieldSortedByTheBytesOfTheSurname) {
    // The fraction of the number is the time: 38119.5 is noon and 0.25 is six in the morning. The
    // odd counts test the number texts: -3 must keep its sign, and 200 would show as -56 if taken
    // as a signed byte.
    tree.Results("5А", "Физика", "12.05.2004",
                 {Person("Петров", "Пётр", "Ильич", 38119.5, 20, 15, 4),
                  Person("Абрамов", "Иван", "", 0.25, -3, 0, 200), Person("Ёлкин"), Person("абрамов")});
    PrepareTable(grid);
    Load("12.05.2004");
    EXPECT_EQ(grid.RowCount(), 5);
    // In Windows-1251 Ё is A8, А is C0, П is CF and а is E0, so Ё comes ahead of А, and the small
    // а after the capital П. An alphabetical order would differ.
    EXPECT_EQ(Column(grid, 0), Cps({"Ёлкин", "Абрамов", "Петров", "абрамов"}));
    const std::vector<std::string> abramov = {Cp("Абрамов"), Cp("Иван"), "", "06:00:00", "-3", "0", "200"};
    const std::vector<std::string> petrov = {Cp("Петров"), Cp("Пётр"), Cp("Ильич"), "12:00:00", "20", "15", "4"};
    for (int col = 0; col < kResultColumns; ++col) {
        EXPECT_EQ(grid.Cell(col, 2), abramov[static_cast<std::size_t>(col)]) << col;
        EXPECT_EQ(grid.Cell(col, 3), petrov[static_cast<std::size_t>(col)]) << col;
    }
    EXPECT_EQ(grid.Cell(0, 0), Cp("Фамилия")); // the header survives loading
}

// The first names number the surnames in file order, which makes an exchange of equal ones
// visible. The empty surname is third in the file and moves to the top, being less than any other
// text.
TEST_F(ResultTable, EqualSurnamesKeepFileOrderAndAnEmptySurnameComesFirst) {
    tree.Results("5А", "Физика", "d",
                 {Person("Иванов", "1"), Person("Иванов", "2"), Person("", "0"), Person("Иванов", "3")});
    Load("d");
    EXPECT_EQ(Column(grid, 0), Cps({"", "Иванов", "Иванов", "Иванов"}));
    EXPECT_EQ(Column(grid, 1), Cps({"0", "1", "2", "3"}));
}

TEST_F(ResultTable, AnEmptyOrMissingFileLeavesTheHeaderAndOneEmptyRow) {
    tree.Results("5А", "Физика", "empty", {});
    tree.Results("5А", "Физика", "full", {Person("А"), Person("Б"), Person("В")});
    // Loaded first, so that rows left over from an earlier test would show after the next load.
    Load("full");
    {
        // A file without records is an ordinary case and brings up no message, unlike one that
        // cannot be opened.
        ModalWatcher watcher;
        Load("empty");
        EXPECT_TRUE(watcher.Boxes().empty());
    }
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(Column(grid, 0), std::vector<std::string>{""});

    Load("full");
    // "../full" must not end up at the file "full", which does exist for this subject; it gets the
    // same message as an absent file. A new watcher in each pass counts the boxes of that load
    // alone.
    for (const char* missing : {"missing", "../full"}) {
        ModalWatcher watcher;
        Load(missing);
        ASSERT_EQ(watcher.Boxes().size(), 1u) << missing;
        EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Ошибка открытия файла."));
        EXPECT_EQ(watcher.Boxes()[0].caption, "Warning");
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(Column(grid, 0), std::vector<std::string>{""});
    }
}

TEST_F(ResultTable, ATrailingPartLeavesTheRowsReadUnsortedAndThrows) {
    auto bytes = testkit::TreeWriter::Concat({Person("Яковлев"), Person("Абрамов"), Person("Борисов")});
    // Leaves two whole records and part of a third. Both whole ones are in the grid when the error
    // is thrown, still in file order with Я before А, because the sort is not reached.
    bytes.resize(250);
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "broken.res", bytes);
    try {
        Load("broken");
        // By default FAIL returns from the test without throwing, so the handler below sees only
        // the loader's error. An exception of another type passes it by and fails the test in
        // GoogleTest.
        FAIL() << "no error";
    } catch (const ReadError& error) {
        EXPECT_STREQ(error.what(), "Read beyond end of file");
    }
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(Column(grid, 0), Cps({"Яковлев", "Абрамов"}));
}

TEST_F(ResultTable, AShorterTestLeavesNoRowOfTheLongerOne) {
    tree.Results("5А", "Физика", "long", {Person("А"), Person("Б"), Person("В"), Person("Г")});
    tree.Results("5А", "Физика", "short", {Person("Д")});
    Load("long");
    Load("short");
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(Column(grid, 0), Cps({"Д"}));
    EXPECT_EQ(grid.Cell(6, 1), "4");
}

TEST(SortBySurname, GivesExactlyTheOrderOfAStableBubbleSortByUnsignedBytes) {
    // The standard fixes the numbers this generator gives for a seed, so each run tests the same
    // 40 tables and a failure can be repeated.
    std::mt19937 random(7);
    // The bytes from A8 up are negative in a signed char and would then sort before "A". The zero
    // byte needs the constructor with a count, because a plain literal would end at it and give an
    // empty string.
    const std::string alphabet[] = {"", "A", "a", "\xA8", "\xB8", "\xC0", "\xE0", "\xFF", "1", std::string(1, '\0')};
    // Long surnames alike in their first 15 or 16 bytes, so that the order must come from the bytes after.
    const std::string stems[] = {"", std::string(15, '\xC8'), std::string(16, '\xC8')};
    for (int table = 0; table < 40; ++table) {
        const int rows = 1 + static_cast<int>(random() % 60);
        TextGridModel grid(2);
        grid.SetRowCount(rows + 1);
        std::vector<std::pair<std::string, std::string>> expected;
        for (int row = 1; row <= rows; ++row) {
            std::string surname = stems[random() % std::size(stems)];
            for (auto n = random() % 3; n > 0; --n) {
                // At most two short pieces follow one of three stems, so surnames often repeat
                // within a table and the order of equal ones is really tested.
                surname += alphabet[random() % std::size(alphabet)];
            }
            grid.SetCell(0, row, surname);
            // The row number tells equal surnames apart after the sort.
            grid.SetCell(1, row, std::to_string(row));
            expected.emplace_back(surname, std::to_string(row));
        }
        // The straightforward algorithm, with swaps of neighbours.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (std::size_t i = 1; i < expected.size(); ++i) {
                const auto& a = expected[i].first;
                const auto& b = expected[i - 1].first;
                // Swaps only if the later surname is strictly less, so equal ones never pass each
                // other and the order is stable. A surname that is the beginning of another counts
                // as less.
                if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                    })) {
                    std::swap(expected[i], expected[i - 1]);
                    swapped = true;
                }
            }
        }
        SortBySurname(grid);
        // The header row takes no part in the sort, so grid row r answers to expected[r - 1].
        // Comparing the second column as well shows that the cells of a row move together.
        for (int row = 1; row <= rows; ++row) {
            ASSERT_EQ(grid.Cell(0, row), expected[static_cast<std::size_t>(row - 1)].first) << table;
            ASSERT_EQ(grid.Cell(1, row), expected[static_cast<std::size_t>(row - 1)].second) << table;
        }
    }
}

TEST(TimeOfDayText, RoundsToMillisecondsAndShowsNothingForValuesNoDateCanHave) {
    const QString format = QStringLiteral("HH:mm:ss");
    // The whole part is the day and the fraction the time, taken without its sign. 0.999999999 is
    // about 86399999.9 ms, which rounds to a full day and must become 00:00:00. 7.4996 seconds
    // round to 7.500 and still show as 07, since the seconds themselves are cut, not rounded. Day
    // -693593 still has a time and -693594 none; at the other end 2958466 is the first without.
    // NaN compares false with any limit, so a test for "too small or too large" would let it
    // through.
    const std::pair<double, const char*> cases[] = {
        {0.0, "00:00:00"},
        {45000.5, "12:00:00"},
        {0.999999999, "00:00:00"}, // rounds up to midnight
        {(13 * 3600 + 5 * 60 + 7.4996) / 86400.0, "13:05:07"},
        {-1.25, "06:00:00"}, // before 1899 the fraction still counts forward
        {2958465.99999, "23:59:59"},
        {-693593.0, "00:00:00"},
        {2958466.0, ""},
        {-693594.0, ""},
        {1e308, ""},
        {-1e308, ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(TimeOfDayText(value, format), text) << value;
    }
}

// Every format a locale gives, and formats with every field, repeat and quote, written as QLocale writes
// them: in the locale's digits and morning and afternoon texts, on a twelve-hour clock where those appear.
TEST(TimeOfDayFormat, WritesWhatQLocaleWritesForTheSameFormatAndLocale) {
    const char* const locales[] = {"ru_RU", "en_US", "de_DE", "fi_FI", "ko_KR",  "zh_CN", "ar_EG",
                                   "fa_IR", "bn_BD", "my_MM", "hi_IN", "ccp_BD", "sq_AL", "C"};
    const char* const formats[] = {
        "HH:mm:ss",     "h:mm:ss AP", "hh:mm:ss ap", "A h:mm",       "aP hh Ap",    "hhh mmm sss",     "H.m.s",
        "HH:mm:ss.zzz", "s.z",        "zz zzzz",     "'o''clock' h", "''h'' 'a'",   "HH 'h' mm 'min'", "'unterminated",
        "t HH",         "",           "a",           "ap AP a A",    "h:mm:ss a z", "HHmmsszzz"};
    // Covers milliseconds with leading and trailing zeros, hours of one and two digits, and both
    // sides of noon, where a twelve-hour clock changes its text: 11:59:59.999, 12:00:00,
    // 12:30:05.007 and 13:00:00.300.
    const int millis[] = {0,
                          5,
                          20,
                          100,
                          120,
                          999,
                          1000,
                          5 * 3600000 + 7 * 60000 + 9000,
                          11 * 3600000 + 59 * 60000 + 59999,
                          12 * 3600000,
                          12 * 3600000 + 30 * 60000 + 5007,
                          13 * 3600000 + 300,
                          23 * 3600000 + 59 * 60000 + 59990};
    // The name goes into the failure messages. The system's locale is tested too, so this entry
    // depends on the machine.
    std::vector<std::pair<std::string, QLocale>> named = {{"system", QLocale::system()}};
    for (const char* name : locales) {
        named.emplace_back(name, QLocale(QString::fromLatin1(name)));
    }
    for (const auto& [name, locale] : named) {
        std::vector<QString> all(std::begin(formats), std::end(formats));
        all.push_back(LongTimeFormat(locale));
        all.push_back(locale.timeFormat(QLocale::ShortFormat));
        for (const QString& format : all) {
            const TimeOfDayFormat compiled(format, locale);
            // Written in place, the text is the same and stays within the room it was given.
            const auto inPlace = [&](double value) -> std::string {
                // No value means that no greatest length is given, so there is no room to reserve
                // and Text is used instead.
                const std::optional<std::size_t> room = compiled.MostBytes();
                if (!room) {
                    return compiled.Text(value);
                }
                // The eight marks after the promised room reveal a write past it, even of a single
                // closing zero. The checks below are EXPECT and not ASSERT, because ASSERT returns
                // without a value and does not compile in a lambda that returns a string.
                std::string buffer(*room + 8, '#');
                const char* end = compiled.WriteAt(value, buffer.data());
                EXPECT_LE(end - buffer.data(), static_cast<std::ptrdiff_t>(*room)) << format.toStdString();
                EXPECT_EQ(buffer.substr(*room), "########") << format.toStdString();
                return buffer.substr(0, static_cast<std::size_t>(end - buffer.data()));
            };
            for (const int ms : millis) {
                const std::string expected = EncodeCp1251(locale.toString(QTime::fromMSecsSinceStartOfDay(ms), format));
                // Near 38119 neighbouring doubles lie less than a thousandth of a millisecond
                // apart, so rounding gives back exactly ms. The negative value must give the same
                // text: with ms at noon, -3.5 is noon as well.
                const double days = ms / 86400000.0;
                ASSERT_EQ(compiled.Text(38119 + days), expected) << name << " " << format.toStdString() << " " << ms;
                ASSERT_EQ(compiled.Text(-3 - days), expected) << name << " " << format.toStdString() << " " << ms;
                ASSERT_EQ(inPlace(38119 + days), expected) << name << " " << format.toStdString() << " " << ms;
            }
            // Without a time the text is empty even where the format holds quoted words, which
            // would otherwise be written; in place, the end returned is then the start of the
            // buffer.
            for (const double none : {2958466.0, -693594.0, std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity()}) {
                EXPECT_EQ(compiled.Text(none), "") << name << " " << format.toStdString();
                EXPECT_EQ(inPlace(none), "") << name << " " << format.toStdString();
            }
        }
    }
}

TEST(LongTimeFormat, HasNoTimeZone) {
    const QString format = LongTimeFormat();
    // An empty format would pass the next check without proving anything. An unquoted t stands for
    // the time zone in QLocale's formats, and the plain day number that is formatted here carries
    // none.
    EXPECT_FALSE(format.isEmpty());
    EXPECT_FALSE(format.contains(u't')) << format.toStdString();
}
