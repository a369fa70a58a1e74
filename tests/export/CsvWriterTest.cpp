/*
 * Checks the CSV export down to its bytes, and what is left on disk when writing fails. Grids
 * built in memory are wrapped as export tables and turned into bytes by `CsvText`, or written by
 * `WriteCsvFile` and parsed again through `ReadBack`. The expected fields show three treatments:
 * quoting, a leading mark against evaluation or conversion, and replacement of control characters.
 * The last tests look at the folder afterwards, for leftovers, for the earlier contents and for
 * the file's mode.
 */
#include "export/CsvWriter.h"

#include "testkit/Fixture.h"
#include "tests/export/ReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const char* const kHeader[] = {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"};

// The rows bring together texts that start like formulas, control characters, the separator,
// quotes, a line break and a leading space. The count columns hold negative numbers, which must
// not be taken for formulas.
std::unique_ptr<TextGridModel> AwkwardTable() {
    return GridOf({
        {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"},
        {"=СУММ(A1)", "+7", "-Иванов", "12:00:00", "-3", "0", "255"},
        {"@Пётр", "\tТаб", "\rВозврат", "", "10", "7", "4"},
        {"Иванов; Петров", "с \"кавычками\"", "две\nстроки", "09:05:03", "0", "-1", "0"},
        {" пробел", "", "", "", "", "", ""},
    });
}

QStringList Row(const QJsonArray& row) {
    QStringList fields;
    for (const auto& field : row) {
        fields << field.toString();
    }
    return fields;
}

// The reason in the system's words: the C library's, in the locale's language, or Qt's own English one.
bool SaysTheSystemsReason(const QString& reason, int error, const char* english) {
    // Only part of the reason has to match, so it may say more around the system's words; either
    // of the two wordings is enough.
    return reason.contains(QString::fromLocal8Bit(std::strerror(error)), Qt::CaseInsensitive) ||
           reason.contains(QString::fromLatin1(english), Qt::CaseInsensitive);
}

QString TempFile(const testkit::TempDir& dir, const char* name) {
    return QString::fromStdString((dir.Path() / name).string());
}

} // namespace

TEST(CsvWriter, ReadsBackAsColumnsWithFormulasDefusedAndCountsAsNumbers) {
    const auto grid = AwkwardTable();
    const testkit::TempDir dir;
    const QString path = TempFile(dir, "results.csv");
    ASSERT_TRUE(WriteCsvFile(ResultColumns(*grid), path).ok);

    const QJsonObject read = ReadBack("csv", path);
    // Spreadsheets tell by the byte order mark that the file is UTF-8; without it Cyrillic text
    // may be read in a local code page.
    EXPECT_TRUE(read["bom"].toBool());
    const QJsonArray rows = read["rows"].toArray();
    ASSERT_EQ(rows.size(), 5);
    QStringList header;
    for (const char* word : kHeader) {
        header << QString::fromUtf8(word);
    }
    EXPECT_EQ(Row(rows[0].toArray()), header);
    // An apostrophe goes before a text that starts with =, +, - or @, while -3 in a count column
    // stays a bare number. Tab, carriage return and line feed each come back as U+FFFD, so no
    // field spans two lines. Quotes and semicolons read back unchanged, since the quoting is
    // undone by the parser.
    const QStringList expected[] = {
        {"'=СУММ(A1)", "'+7", "'-Иванов", "12:00:00", "-3", "0", "255"},
        {"'@Пётр", "\uFFFDТаб", "\uFFFDВозврат", "", "10", "7", "4"},
        {"Иванов; Петров", "с \"кавычками\"", "две\uFFFDстроки", "09:05:03", "0", "-1", "0"},
        {" пробел", "", "", "", "", "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Row(rows[i + 1].toArray()), expected[i]) << "row " << i + 1;
    }
}

// Each text as one field of a data row, in the file's bytes: what a spreadsheet's import would split, trim,
// evaluate or convert is quoted or led by a mark, and nothing else is.
TEST(CsvWriter, EachTextIsQuotedOrMarkedWhereAnImportWouldChangeIt) {
    // The apostrophe stops formulas, even behind spaces or control characters; the mark U+2060
    // stops conversion to a number, date or truth value. It goes only before whole words of that
    // kind: "Истина" gets it, "Истинова" does not. "4,50" needs both treatments, with the mark
    // inside the quotes. Some literals are split because a hex escape would swallow the digits
    // after it, and the text with a zero byte gives its length because the string would otherwise
    // end there.
    const std::pair<std::string, const char*> cases[] = {
        {"Иванов", "Иванов"},
        {" пробел", "\" пробел\""},
        {"пробел ", "\"пробел \""},
        {"Иванов, Пётр", "\"Иванов, Пётр\""},
        {"a;b", "\"a;b\""},
        {"с \"кавычками\"", "\"с \"\"кавычками\"\"\""},
        {"=1+7", "'=1+7"},
        {"  =1+7", "'  =1+7"},
        {"\x01=1+7", "'\xEF\xBF\xBD=1+7"},
        {std::string("\0=1+7", 5), "'\xEF\xBF\xBD=1+7"},
        {"\t\r -1", "'\xEF\xBF\xBD\xEF\xBF\xBD -1"},
        {"0012", "\xE2\x81\xA0"
                 "0012"},
        {"1e5", "\xE2\x81\xA0"
                "1e5"},
        {"3/5", "\xE2\x81\xA0"
                "3/5"},
        {"12.05.2004", "\xE2\x81\xA0"
                       "12.05.2004"},
        {"4,50", "\"\xE2\x81\xA0"
                 "4,50\""},
        {"(5)", "\xE2\x81\xA0(5)"},
        {"$5", "\xE2\x81\xA0$5"},
        {".5", "\xE2\x81\xA0.5"},
        {"— не открылся", "— не открылся"},
        {"Истина", "\xE2\x81\xA0Истина"},
        {"true", "\xE2\x81\xA0true"},
        {"Истинова", "Истинова"},
        {"Ёжиков\nПётр", "Ёжиков\xEF\xBF\xBDПётр"},
    };
    // The 5 beside each text belongs to an integer column and must stay bare, although the same
    // digit in a text column would be marked.
    for (const auto& [name, field] : cases) {
        const auto grid = GridOf({{"Фамилия", "Оценка"}, {name, "5"}});
        const ExportTable table{*grid, {CellKind::Text, CellKind::Integer}, {}, {}, {}};
        const QByteArray bytes = CsvText(table);
        // The whole file is compared, so an extra byte anywhere, not just in the field under test,
        // makes the case fail.
        const QByteArray expected = QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Фамилия;Оценка\r\n").toUtf8() +
                                    QByteArray(field) + ";5\r\n";
        EXPECT_EQ(bytes, expected) << name;
    }
}

// A row is kept when any cell holds text, the surname too: an empty one sorts first.
TEST(CsvWriter, ARowWithAnEmptySurnameIsWritten) {
    // Grid row 0 is the header, so the data rows are 1 to 3 and only row 2, where every cell is
    // empty, is dropped. Empty cells at the end of a kept row still get their separators, hence
    // "Ильин;;".
    const auto grid = GridOf({{"Фамилия", "Имя", "Оценка"}, {"", "Иван", "5"}, {"", "", ""}, {"Ильин", "", ""}});
    const ExportTable table{*grid, {CellKind::Text, CellKind::Text, CellKind::Integer}, {}, {}, {}};
    EXPECT_EQ(table.DataRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(CsvText(table),
              QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Фамилия;Имя;Оценка\r\n;Иван;5\r\nИльин;;\r\n").toUtf8());
}

TEST(CsvWriter, LinesEndInCrLfAndTheBlankRowOfAnEmptyTableIsLeftOut) {
    const auto grid = GridOf({{"Фамилия", "Оценка"}, {"", ""}});
    const ExportTable table{*grid, {CellKind::Text, CellKind::Integer}, {}, {}, {}};
    EXPECT_EQ(CsvText(table), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Фамилия;Оценка\r\n").toUtf8());
}

TEST(CsvWriter, AFileThatCannotBeWrittenNamesTheSystemsReasonAndLeavesNothing) {
    const auto grid = AwkwardTable();
    const testkit::TempDir dir;
    // The folder is missing and must not be created on the way; the listing at the end would show
    // it.
    const QString missingDir = TempFile(dir, "no such folder/results.csv");
    const WriteResult missing = WriteCsvFile(ResultColumns(*grid), missingDir);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(SaysTheSystemsReason(missing.reason, ENOENT, "No such file or directory"))
        << missing.reason.toStdString();

    const QString folder = TempFile(dir, "folder");
    QDir().mkpath(folder);
    // Here the name itself is taken by a folder, which can be neither overwritten nor removed.
    const WriteResult intoFolder = WriteCsvFile(ResultColumns(*grid), folder);
    EXPECT_FALSE(intoFolder.ok);
    EXPECT_TRUE(SaysTheSystemsReason(intoFolder.reason, EISDIR, "Is a directory")) << intoFolder.reason.toStdString();
    // Hidden entries are listed as well, because a temporary file left behind could have a name
    // starting with a dot.
    EXPECT_EQ(QDir(TempFile(dir, ".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("folder")});
}

TEST(FileWrite, AFailedWriteKeepsTheEarlierFileAndAReplacedFileKeepsItsMode) {
    const testkit::TempDir dir;
    const QString path = TempFile(dir, "results.csv");
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);

    // The callback leaves a half-written temporary file and then reports failure. `WriteBeside`
    // has to pass that reason on, remove the temporary file and leave the target alone.
    const WriteResult failed = WriteBeside(path, [](const QString& temporary) {
        QFile half(temporary);
        half.open(QIODevice::WriteOnly);
        half.write("half");
        return WriteResult::Failed(QStringLiteral("disk full"));
    });
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, QStringLiteral("disk full"));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(TempFile(dir, ".")).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});

    const auto grid = AwkwardTable();
    ASSERT_TRUE(WriteCsvFile(ResultColumns(*grid), path).ok);
    struct stat replaced {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &replaced), 0);
    // The mask drops the file type bits from `st_mode`. Mode 0640 was set by hand above, so a new
    // file put in its place has to take it over from the old one.
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(TempFile(dir, ".")).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});

    const QString fresh = TempFile(dir, "fresh.csv");
    // The mask belongs to the whole process, so the old one is kept to be put back. With 022 a new
    // file gets 0666 without the write bits for group and others: 0644.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteCsvFile(ResultColumns(*grid), fresh).ok);
    ::umask(mask);
    struct stat created {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0644u);
}
