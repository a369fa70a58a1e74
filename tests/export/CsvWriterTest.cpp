#include "export/CsvWriter.h"

#include "testkit/Fixture.h"
#include "tests/export/ReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const char* const kHeader[] = {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"};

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
    EXPECT_TRUE(read["bom"].toBool());
    const QJsonArray rows = read["rows"].toArray();
    ASSERT_EQ(rows.size(), 5);
    QStringList header;
    for (const char* word : kHeader) {
        header << QString::fromUtf8(word);
    }
    EXPECT_EQ(Row(rows[0].toArray()), header);
    const QStringList expected[] = {
        {"'=СУММ(A1)", "'+7", "'-Иванов", "12:00:00", "-3", "0", "255"},
        {"'@Пётр", "'\tТаб", "'\rВозврат", "", "10", "7", "4"},
        {"Иванов; Петров", "с \"кавычками\"", "две\nстроки", "09:05:03", "0", "-1", "0"},
        {" пробел", "", "", "", "", "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Row(rows[i + 1].toArray()), expected[i]) << "row " << i + 1;
    }
}

TEST(CsvWriter, LinesEndInCrLfAndTheBlankRowOfAnEmptyTableIsLeftOut) {
    const auto grid = GridOf({{"Фамилия", "Оценка"}, {"", ""}});
    const ExportTable table{*grid, {CellKind::Text, CellKind::Integer}, {}, {}, {}};
    EXPECT_EQ(CsvText(table), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Фамилия;Оценка\r\n").toUtf8());
}

TEST(CsvWriter, AFileThatCannotBeWrittenNamesTheSystemsReasonAndLeavesNothing) {
    const auto grid = AwkwardTable();
    const testkit::TempDir dir;
    const QString missingDir = TempFile(dir, "no such folder/results.csv");
    const WriteResult missing = WriteCsvFile(ResultColumns(*grid), missingDir);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.reason.contains(QStringLiteral("No such file or directory"), Qt::CaseInsensitive))
        << missing.reason.toStdString();

    const QString folder = TempFile(dir, "folder");
    QDir().mkpath(folder);
    const WriteResult intoFolder = WriteCsvFile(ResultColumns(*grid), folder);
    EXPECT_FALSE(intoFolder.ok);
    EXPECT_TRUE(intoFolder.reason.contains(QStringLiteral("directory"), Qt::CaseInsensitive))
        << intoFolder.reason.toStdString();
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
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(TempFile(dir, ".")).entryList(QDir::Files | QDir::Hidden), QStringList{"results.csv"});

    const QString fresh = TempFile(dir, "fresh.csv");
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteCsvFile(ResultColumns(*grid), fresh).ok);
    ::umask(mask);
    struct stat created {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0644u);
}
