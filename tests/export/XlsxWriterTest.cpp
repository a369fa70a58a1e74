/*
 * Writes small tables as .xlsx files into a temporary directory, reads them back through ReadBack
 * and compares cells, sheet names and column widths. CellsOf turns the JSON into a map by
 * position, so that a cell missing from the file can be told from one with a wrong value. The
 * rules for sheet names are checked on ValidSheetName alone, then once through a whole file.
 */
#include "export/XlsxWriter.h"

#include "testkit/Fixture.h"
#include "tests/export/ReadBack.h"

#include <QJsonArray>
#include <QJsonValue>
#include <gtest/gtest.h>
#include <map>

namespace {

// A default one stands for a cell the file does not hold: null value, empty type and format, not
// bold.
struct ReadCell {
    QJsonValue value;
    QString type;
    QString format;
    bool bold = false;
};

// Cells by (row, column), both from 1 as a spreadsheet counts them.
std::map<std::pair<int, int>, ReadCell> CellsOf(const QJsonObject& read) {
    std::map<std::pair<int, int>, ReadCell> cells;
    for (const auto& entry : read["cells"].toArray()) {
        const QJsonArray cell = entry.toArray();
        // An entry is row, column, value, type, format, bold, in that order; the position becomes
        // the key.
        cells[{cell[0].toInt(), cell[1].toInt()}] = {cell[2], cell[3].toString(), cell[4].toString(), cell[5].toBool()};
    }
    return cells;
}

} // namespace

// The title takes sheet row 1 and the header row 2, so grid row 1, the first pupil, is looked for
// in sheet row 3.
TEST(XlsxWriter, CountsAreNumbersTimesAreTimeValuesAndTheHeaderIsBoldUnderTheTitle) {
    const auto grid = GridOf({
        {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"},
        {"=СУММ(A1)", "Иван", "Петрович", "09:05:03", "-3", "0", "255"},
        {"Константинопольский-Старший", "", "", "", "10", "7", "4"},
    });
    const testkit::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "results.xlsx").string());
    const WriteResult written = WriteXlsxFile(ResultColumns(*grid), path);
    ASSERT_TRUE(written.ok) << written.reason.toStdString();

    const QJsonObject read = ReadBack("xlsx", path);
    EXPECT_EQ(read["sheets"].toArray(), QJsonArray{QStringLiteral("12.05.2004")});
    const auto cells = CellsOf(read);
    const auto at = [&](int row, int col) {
        // Looked up with find, since operator[] would add the missing cell and upset the count and
        // size checks below.
        const auto found = cells.find({row, col});
        return found == cells.end() ? ReadCell{} : found->second;
    };
    EXPECT_EQ(at(1, 1).value.toString(),
              QStringLiteral("Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."));
    EXPECT_TRUE(at(1, 1).bold);
    const char* const header[] = {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"};
    for (int col = 1; col <= 7; ++col) {
        EXPECT_EQ(at(2, col).value.toString(), QString::fromUtf8(header[col - 1]));
        EXPECT_TRUE(at(2, col).bold) << col;
    }

    struct Expected {
        int row, col;
        QJsonValue value;
        const char* type;
        const char* format;
    };
    const Expected expected[] = {
        {3, 1, QStringLiteral("=СУММ(A1)"), "str", "General"}, // text, never a formula
        {3, 2, QStringLiteral("Иван"), "str", "General"},
        {3, 4, QStringLiteral("09:05:03"), "time", "hh:mm:ss"},
        {3, 5, -3, "int", "General"},
        {3, 6, 0, "int", "General"},
        {3, 7, 255, "int", "General"},
        {4, 1, QStringLiteral("Константинопольский-Старший"), "str", "General"},
        {4, 5, 10, "int", "General"},
        {4, 7, 4, "int", "General"},
    };
    for (const Expected& want : expected) {
        const ReadCell got = at(want.row, want.col);
        // JSON values of different types are unequal, so a count written as the text "-3" would
        // fail against the number -3.
        EXPECT_EQ(got.value, want.value) << want.row << "," << want.col;
        EXPECT_EQ(got.type, QString::fromLatin1(want.type)) << want.row << "," << want.col;
        EXPECT_EQ(got.format, QString::fromLatin1(want.format)) << want.row << "," << want.col;
        EXPECT_FALSE(got.bold) << want.row << "," << want.col;
    }
    EXPECT_EQ(cells.count({4, 4}), 0u) << "an empty time stays an empty cell";
    // Title, header, the full first pupil, then four cells of the second: surname, 10, 7 and 4.
    // Its three empty fields make no cells.
    EXPECT_EQ(cells.size(), 1u + 7u + 7u + 4u);

    // Wide enough for the longest text of each column, and no wider than needed by much.
    const QJsonObject widths = read["widths"].toObject();
    const double surname = widths["A"].toDouble();
    // The longer surname has 27 characters. The title in A1 is far longer than 32, so the upper
    // limit also shows that it does not widen the column.
    EXPECT_GE(surname, 27.0);
    EXPECT_LE(surname, 32.0);
    EXPECT_GE(widths["D"].toDouble(), 8.0);
    EXPECT_LT(widths["E"].toDouble(), surname);
}

// Forbidden characters become "_" one for one, a tab is dropped, outer apostrophes go, and a name
// that is empty, blank or "history" gives way to the default. The limit of 31 counts code points:
// 40 emoji are cut to 31, which are 62 UTF-16 units.
TEST(XlsxWriter, SheetNamesAreMadeValid) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("12.05.2004"), QStringLiteral("12.05.2004")},
        {QStringLiteral("12/05/2004"), QStringLiteral("12_05_2004")},
        {QStringLiteral("[a]:b*c?d\\e"), QStringLiteral("_a__b_c_d_e")},
        {QString(), QStringLiteral("Лист1")},
        {QStringLiteral("   "), QStringLiteral("Лист1")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QStringLiteral("history"), QStringLiteral("Лист1")},
        {QStringLiteral("Ж").repeated(40), QStringLiteral("Ж").repeated(31)},
        {QStringLiteral("😀").repeated(40), QStringLiteral("😀").repeated(31)},
        {QStringLiteral("a\tb"), QStringLiteral("ab")},
        {QStringLiteral("5А Физика"), QStringLiteral("5А Физика")},
        // Beyond the 16-bit range: U+1005B is no "[" though its low half is.
        {QString::fromUcs4(U"\U0001005B", 1), QString::fromUcs4(U"\U0001005B", 1)},
    };
    for (const auto& [wanted, valid] : cases) {
        EXPECT_EQ(ValidSheetName(wanted), valid) << wanted.toStdString();
    }
}

TEST(XlsxWriter, ASheetNameThatNeededMendingStillOpens) {
    const auto grid = GridOf({{"Фамилия", "Оценка"}, {"Ильин", "5"}});
    ExportTable table{*grid,
                      {CellKind::Text, CellKind::Integer},
                      QStringLiteral("Итог"),
                      QStringLiteral("Дата: 12/05/2004 [пересдача] и ещё много слов"),
                      {}};
    const testkit::TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "mended.xlsx").string());
    ASSERT_TRUE(WriteXlsxFile(table, path).ok);
    const QJsonObject read = ReadBack("xlsx", path);
    // Compared with ValidSheetName's own answer: this checks that the writer uses it, the test
    // above what it returns.
    EXPECT_EQ(read["sheets"].toArray(), QJsonArray{ValidSheetName(table.sheetName)});
    EXPECT_EQ(CellsOf(read)[std::make_pair(3, 2)].value, QJsonValue(5));
}
