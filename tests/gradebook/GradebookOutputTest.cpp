/*
 * Saves one small gradebook as XLSX, CSV and PDF and reads the files back with outside tools, so
 * that a mistake in a writer is not hidden by a matching reader. The fixture writes result files,
 * reads them into the model and builds the output on it; Written then saves under a name and
 * returns the path. For the two table formats ReadBack turns the file into JSON by way of Python,
 * and Row flattens one row into strings to compare. The PDF goes through pdfinfo and pdftotext
 * instead.
 */
#include "gradebook/GradebookOutput.h"

#include "testkit/Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// Debian's Python reads the file back with readers of its own: rows of [value, type name].
constexpr const char* kReadBack = R"(
import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
if kind == "csv":
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = [[[v, "str"] for v in row] for row in csv.reader(f, delimiter=";", strict=True)]
    print(json.dumps({"sheets": 1, "rows": rows}, ensure_ascii=False))
else:
    import openpyxl
    book = openpyxl.load_workbook(path)
    rows = [[[c.value, type(c.value).__name__] for c in row] for row in book.worksheets[0].iter_rows()]
    print(json.dumps({"sheets": len(book.worksheets), "rows": rows}, ensure_ascii=False))
)";

// With -c, Python puts "-c" in sys.argv[0], so the kind and the path arrive as 1 and 2. If the
// script fails, the result is an empty object and the tests stop at their check of the row count.
QJsonObject ReadBack(const char* kind, const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReadBack), QString::fromLatin1(kind), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A row as "value:type" strings, empty cells left out at the end.
std::vector<std::string> Row(const QJsonObject& file, int index) {
    std::vector<std::string> cells;
    for (const auto& cell : file["rows"].toArray()[index].toArray()) {
        const QJsonArray pair = cell.toArray();
        // An empty XLSX cell comes back as null and reads ":NoneType". Numbers are printed with up
        // to six significant digits, so a stored 3.666666 would read "3.66667": the expected
        // "3.67" means that the rounded value is in the file.
        const QString value = pair[0].isDouble() ? QString::number(pair[0].toDouble()) : pair[0].toString();
        cells.push_back((value + u':' + pair[1].toString()).toStdString());
    }
    // Rows come padded to the width of the sheet, so the title row would carry seven empty cells.
    // Empty cells in the middle stay, as they keep the columns in place.
    while (!cells.empty() && (cells.back() == ":NoneType" || cells.back() == ":str")) {
        cells.pop_back();
    }
    return cells;
}

class GradebookOutputTest : public ::testing::Test {
protected:
    GradebookOutputTest() {
        // The same name appears twice with marks 4 and 5, which share one cell as "4/5", and
        // another name starts with "=" so that it looks like a formula.
        tree.Results("5А", "Физика", "1.09.2024",
                     {Person("Ли", "Ан", "", 45000.5, 10, 7, 4), Person("=Ким", "Ира", "", 45000.5, 10, 9, 5),
                      Person("Ли", "Ан", "", 45000.5, 10, 9, 5)});
        tree.Results("5А", "Физика", "2.09.2024", {Person("Ли", "Ан", "", 45000.5, 10, 2, 2)});
        // A folder without results still becomes a column, shown as a dash in every row, and does
        // not count among the tests.
        fs::create_directory(tree.Subject("5А", "Физика") / "итог");
        // Read after the tree is complete, which is why the model and the output are optionals
        // filled in the constructor's body.
        model.emplace(ReadGradebook(DataDirs::At(tmp.Path()), Cp("5А"), Cp("Физика")));
        output.emplace(*model, Cp("5А"), Cp("Физика"));
    }

    QString Written(GradebookFormat format, const char* name) {
        const QString path = QString::fromStdString((tmp.Path() / name).string());
        const WriteResult result = output->Write(format, path);
        EXPECT_TRUE(result.ok) << result.reason.toStdString();
        return path;
    }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    std::optional<GradebookModel> model;
    std::optional<GradebookOutput> output;
};

TEST_F(GradebookOutputTest, SpreadsheetHasOneSheetWithSingleMarksAsNumbersAndSeveralAsText) {
    const QJsonObject book = ReadBack("xlsx", Written(GradebookFormat::Xlsx, "g.xlsx"));
    EXPECT_EQ(book["sheets"].toInt(), 1);
    // The person with three marks has (4 + 5 + 2) / 3 = 3.67 from 2 tests. On the first date the
    // mean is (4 + 5 + 5) / 3 = 4.67, though the people count is 2, because one of them has two
    // results. The last mean is taken over the four marks, 16 / 4 = 4, not over the two personal
    // means.
    const std::vector<std::vector<std::string>> expected = {
        {"Сводная ведомость группы 5А по предмету Физика:str"},
        {"Фамилия:str", "Имя:str", "Отчество:str", "1.09.2024:str", "2.09.2024:str", "итог:str", "Тестов:str",
         "Средний балл:str"},
        {"=Ким:str", "Ира:str", ":NoneType", "5:int", ":NoneType", "—:str", "1:int", "5:int"},
        {"Ли:str", "Ан:str", ":NoneType", "4/5:str", "2:int", "—:str", "2:int", "3.67:float"},
        {"Человек:str", ":NoneType", ":NoneType", "2:int", "1:int", "—:str"},
        {"Средний балл:str", ":NoneType", ":NoneType", "4.67:float", "2:int", "—:str", ":NoneType", "4:int"},
    };
    // Fatal, because the loop below indexes the rows by the expected count.
    ASSERT_EQ(book["rows"].toArray().size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(Row(book, static_cast<int>(row)), expected[row]) << row;
    }
}

TEST_F(GradebookOutputTest, CsvReadsBackAsTheWindowsCellsWithFormulasDefused) {
    const QJsonObject file = ReadBack("csv", Written(GradebookFormat::Csv, "g.csv"));
    // A mean as the window shows it, in the system's locale.
    const auto Mean = [](double mean) { return (QLocale::system().toString(mean, 'f', 2) + ":str").toStdString(); };
    // The apostrophe keeps "=Ким" from being taken as a formula. U+2060, an invisible character,
    // stands before the dates and before "4/5", which a spreadsheet could otherwise turn into a
    // date; the plain mark 2 needs none.
    const std::vector<std::vector<std::string>> expected = {
        {"Фамилия:str", "Имя:str", "Отчество:str", "\u20601.09.2024:str", "\u20602.09.2024:str", "итог:str",
         "Тестов:str", "Средний балл:str"},
        {"'=Ким:str", "Ира:str", ":str", "5:str", ":str", "—:str", "1:str", Mean(5.00)},
        {"Ли:str", "Ан:str", ":str", "\u20604/5:str", "2:str", "—:str", "2:str", Mean(3.67)},
        {"Человек:str", ":str", ":str", "2:str", "1:str", "—:str"},
        {"Средний балл:str", ":str", ":str", Mean(4.67), Mean(2.00), "—:str", ":str", Mean(4.00)},
    };
    const QJsonArray rows = file["rows"].toArray();
    // Keeps `first` from going negative: with 7 rows read and 6 expected, it is 1.
    ASSERT_GE(rows.size(), static_cast<qsizetype>(expected.size()));
    // The writer may put a title line first; the table is the last rows.
    const int first = static_cast<int>(rows.size() - static_cast<qsizetype>(expected.size()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(Row(file, first + static_cast<int>(row)), expected[row]) << row;
    }
}

TEST_F(GradebookOutputTest, PdfIsALandscapePageOfTheGradebooksLines) {
    const QString path = Written(GradebookFormat::Pdf, "g.pdf");
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    // For a line such as "Page size: 842 x 595 pts" the two groups are width and height, and the
    // greater width makes it landscape.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(pages);
    ASSERT_TRUE(size.hasMatch()) << pages.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    // The line break after the 1 rules out counts such as 10.
    EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    QProcess text;
    // -layout keeps the cells of a row side by side, and the final "-" sends the text to stdout.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The title ends with a full stop here, unlike the one in the spreadsheet. Presence alone is
    // checked, not order or position.
    for (const char* expected : {"Сводная ведомость группы 5А по предмету Физика.", "Ли", "4/5", "итог", "Человек"}) {
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
    }
}

TEST_F(GradebookOutputTest, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    // The parent folder is missing, so opening the file fails for each format, even when the test
    // runs as root, whom file permissions would not stop.
    const fs::path missing = tmp.Path() / "no such folder" / "g.csv";
    for (const GradebookFormat format : {GradebookFormat::Csv, GradebookFormat::Xlsx, GradebookFormat::Pdf}) {
        const WriteResult result = output->Write(format, QString::fromStdString(missing.string()));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.reason.isEmpty());
        // Also shows that the writer did not create the folder to get its way.
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST(GradebookFormatNamed, KnowsTheThreeFormatsByTheirLowerCaseNames) {
    EXPECT_EQ(GradebookFormatNamed(QStringLiteral("csv")), GradebookFormat::Csv);
    EXPECT_EQ(GradebookFormatNamed(QStringLiteral("xlsx")), GradebookFormat::Xlsx);
    EXPECT_EQ(GradebookFormatNamed(QStringLiteral("pdf")), GradebookFormat::Pdf);
    // Near misses: upper case, a shorter extension and a trailing blank are refused, so the match
    // is exact and callers have to lower the case themselves.
    for (const char* other : {"", "CSV", "xls", "txt", "pdf "}) {
        EXPECT_FALSE(GradebookFormatNamed(QString::fromLatin1(other))) << other;
    }
}

} // namespace
