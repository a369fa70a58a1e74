/*
 * Checks the figures that compare groups in one subject, and how they come out as cells, a
 * spreadsheet and a PDF. The fixture writes one tree of result files; Compare runs CompareClasses
 * over it, and ClassComparisonOutput turns the result into a grid or a file. The expected figures
 * all follow from the marks in the fixture's constructor, so a change there has to be carried
 * through every table below. The file test also needs /usr/bin/python3 with openpyxl, and
 * pdftotext.
 */
#include "pupils/ClassComparison.h"

#include "pupils/ClassComparisonOutput.h"
#include "testkit/Fixture.h"
#include "text/Cp1251.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// All but the surname and the mark is fixed, so people differ by surname alone.
TResultRec Marked(const char* surname, std::uint8_t mark) {
    return Person(surname, "Иван", "Петрович", 45000.5, 10, 7, mark);
}

// Three groups with physics, one date spelt two ways, a test that is no date, a file cut short, and groups
// and subjects that take no part.
class ClassComparisonTest : public ::testing::Test {
protected:
    ClassComparisonTest() {
        tree.Results("5А", "Физика", "12.05.2004", {Marked("Петров", 5), Marked("Абрамов", 4)});
        // Петров has two records in one test. They count as two marks but one person and one test:
        // 5А gets 3 people, 3 tests and 5 records with the sum 5+4+3+5+2 = 19, a mean of 3.80.
        tree.Results("5А", "Физика", "19.05.2004", {Marked("Петров", 3), Marked("Петров", 5)});
        // With no date in its name this test counts in the totals but appears under no date.
        tree.Results("5А", "Физика", "итог", {Marked("Ильин", 2)});
        // Another spelling of 12.05.2004; it has to meet 5А's test of that day as the same date.
        tree.Results("5Б", "Физика", "12.5.2004", {Marked("Сидоров", 4)});
        tree.Results("5Б", "Физика", "02.06.2004", {Marked("Сидоров", 2)});
        tree.Results("5Б", "История", "19.05.2004", {Marked("Сидоров", 1)});
        tree.Results("10А", "Физика", "19.05.2004", {Marked("Кузнецов", 5)});
        auto cut = testkit::TreeWriter::Concat({Marked("Кузнецов", 3), Marked("Кузнецов", 4)});
        // The cut falls inside the second record, so of the marks 3 and 4 only the 3 is left to
        // count.
        cut.resize(cut.size() - 50);
        testkit::TreeWriter::WriteBytes(tree.Subject("10А", "Физика") / "26.05.2004.res", cut);
        tree.Results("7В", "История", "12.05.2004", {Marked("Орлов", 5)});
    }

    ClassComparison Compare(const char* subject) const { return CompareClasses(DataDirs::At(tmp.Path()), Cp(subject)); }

    testkit::TempDir tmp;
    // Declared after tmp, whose path it takes, so the two must keep this order.
    testkit::TreeWriter tree{tmp.Path()};
};

// Means as the user's locale writes them: "4.50" becomes "4,50" under ru_RU.
std::string InLocale(const std::string& text) {
    // The lookarounds keep dates whole: in "12.05.2004" the "12.05" is followed by a dot and
    // "05.20" comes after one, so neither is taken for a mean.
    static const QRegularExpression mean(QStringLiteral("(?<![\\d.])(\\d+)\\.(\\d\\d)(?![\\d.])"));
    return QString::fromStdString(text)
        .replace(mean, QStringLiteral("\\1") + QLocale::system().decimalPoint() + QStringLiteral("\\2"))
        .toStdString();
}

std::vector<std::string> GridRows(const TextGridModel& grid) {
    std::vector<std::string> rows;
    for (int row = 0; row < grid.RowCount(); ++row) {
        std::string line;
        for (int col = 0; col < grid.ColCount(); ++col) {
            line += (col ? "|" : "") + DecodeCp1251(grid.Cell(col, row)).toStdString();
        }
        rows.push_back(line);
    }
    return rows;
}

} // namespace

TEST_F(ClassComparisonTest, EachGroupsFiguresOverEveryTestItHas) {
    const ClassComparison comparison = Compare("Физика");
    struct Expected {
        const char* group;
        int people, tests, records, markSum;
        std::map<int, int> perMark;
        // Keyed by the parsed date, so the spelling in the file name plays no part.
        std::map<QDate, std::pair<int, int>> byDate; // records, mark sum
    };
    const Expected expected[] = {
        // The group list's order; the file cut short keeps its whole record.
        {"10А", 1, 2, 2, 8, {{3, 1}, {5, 1}}, {{QDate(2004, 5, 19), {1, 5}}, {QDate(2004, 5, 26), {1, 3}}}},
        {"5А",
         3,
         3,
         5,
         19,
         {{2, 1}, {3, 1}, {4, 1}, {5, 2}},
         {{QDate(2004, 5, 12), {2, 9}}, {QDate(2004, 5, 19), {2, 8}}}},
        {"5Б", 1, 2, 2, 6, {{2, 1}, {4, 1}}, {{QDate(2004, 5, 12), {1, 4}}, {QDate(2004, 6, 2), {1, 2}}}},
    };
    // An ASSERT, since the loop below indexes the groups by the expected count.
    ASSERT_EQ(comparison.groups.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const GroupFigures& got = comparison.groups[i];
        const Expected& want = expected[i];
        EXPECT_EQ(got.group, Cp(want.group)) << i;
        EXPECT_EQ(got.people, want.people) << want.group;
        EXPECT_EQ(got.tests, want.tests) << want.group;
        EXPECT_EQ(got.marks.records, want.records) << want.group;
        EXPECT_EQ(got.marks.sum, want.markSum) << want.group;
        EXPECT_EQ(got.recordsPerMark, want.perMark) << want.group;
        std::map<QDate, std::pair<int, int>> byDate;
        // Copied into plain pairs so that one comparison covers the dates, the counts and the
        // sums.
        for (const auto& [date, marks] : got.byDate) {
            byDate[date] = {marks.records, static_cast<int>(marks.sum)};
        }
        EXPECT_EQ(byDate, want.byDate) << want.group;
    }
    // Two groups are enough to share a date: the 12th is in 5А and 5Б, the 19th in 5А and 10А. The
    // 26th and 2 June have one group each, and 5Б's history test on the 19th does not count for
    // physics.
    EXPECT_EQ(comparison.sharedDates, (std::vector<QDate>{QDate(2004, 5, 12), QDate(2004, 5, 19)}));
    ASSERT_EQ(comparison.Warnings().size(), 1);
    EXPECT_TRUE(comparison.Warnings()[0].startsWith(QStringLiteral("10А, 26.05.2004: файл прочитан не до конца")))
        << comparison.Warnings()[0].toStdString();
}

TEST_F(ClassComparisonTest, TheCellsHoldARowPerGroup) {
    struct Case {
        const char* subject;
        std::vector<std::string> rows;
    };
    // Mark columns appear only for marks that someone got, and date columns only for shared dates.
    // 10А has no test on the 12th, so its cell is empty and not 0.00; 5А shows 9/2 = 4.50 there.
    // In history 5Б and 7В have different dates, hence no date column.
    const Case cases[] = {
        {"Физика",
         {"Группа|Человек|Тестов|Средняя оценка|Оценка 2|Оценка 3|Оценка 4|Оценка 5|Средняя оценка 12.05.2004|"
          "Средняя оценка 19.05.2004",
          "10А|1|2|4.00|0|1|0|1||5.00", "5А|3|3|3.80|1|1|1|2|4.50|4.00", "5Б|1|2|3.00|1|0|1|0|4.00|"}},
        // One group: nothing shared.
        {"История", {"Группа|Человек|Тестов|Средняя оценка|Оценка 1|Оценка 5", "5Б|1|1|1.00|1|0", "7В|1|1|5.00|0|1"}},
        {"Химия", {"Группа|Человек|Тестов|Средняя оценка"}},
    };
    for (const Case& c : cases) {
        const ClassComparisonOutput output(Compare(c.subject));
        std::vector<std::string> rows;
        // The table is written with a point; the means are brought to the locale's form before
        // comparing.
        std::transform(c.rows.begin(), c.rows.end(), std::back_inserter(rows), InLocale);
        EXPECT_EQ(GridRows(output.Cells()), rows) << c.subject;
    }
}

TEST_F(ClassComparisonTest, TheSpreadsheetHoldsTheCountsAsNumbersAndThePdfTheTitledTable) {
    const ClassComparisonOutput output(Compare("История"));
    const QString xlsx = QString::fromStdString((tmp.Path() / "c.xlsx").string());
    const QString pdf = QString::fromStdString((tmp.Path() / "c.pdf").string());
    for (const auto& [format, path] : {std::pair{GradebookFormat::Xlsx, xlsx}, std::pair{GradebookFormat::Pdf, pdf}}) {
        const WriteResult written = output.Write(format, path);
        ASSERT_TRUE(written.ok) << written.reason.toStdString();
    }

    QProcess python;
    // Prints each cell with its Python type, which tells a real number from text that looks like
    // one. After -c the path arrives as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl, sys\n"
                                 "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():\n"
                                 "    line = '|'.join(f'{c.value}:{type(c.value).__name__}' for c in row)\n"
                                 // The export layer's mark on text a spreadsheet would convert is its own concern.
                                 "    print(line.replace('\\u2060', ''))\n"),
                  xlsx});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The title takes the first cell of a six-column row, so the other five are None. Counts come
    // back as int, while the means are text with two decimals.
    EXPECT_EQ(
        python.readAllStandardOutput().trimmed().toStdString(),
        InLocale("Сравнение классов по предмету История:str|None:NoneType|None:NoneType|None:NoneType|None:NoneType|"
                 "None:NoneType\n"
                 "Группа:str|Человек:str|Тестов:str|Средняя оценка:str|Оценка 1:str|Оценка 5:str\n"
                 "5Б:str|1:int|1:int|1.00:str|1:int|0:int\n7В:str|1:int|1:int|5.00:str|0:int|1:int"));

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The layout output pads columns with varying spaces and line breaks, so the pattern allows
    // any whitespace between cells. The mean is escaped because its point would otherwise match
    // any character.
    EXPECT_TRUE(printed.contains(
        QRegularExpression(QStringLiteral("Сравнение классов по предмету История\\.\\s+"
                                          "Группа\\s+Человек\\s+Тестов\\s+Средняя оценка\\s+Оценка 1\\s+"
                                          "Оценка 5\\s+5Б\\s+1\\s+1\\s+") +
                           QRegularExpression::escape(QString::fromStdString(InLocale("1.00"))))))
        << printed.toStdString();
}
