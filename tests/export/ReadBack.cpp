/*
 * Builds the export tests' grids and tables, and reads a written file back through a Python
 * process, whose JSON output the tests compare with what they asked for.
 */
#include "tests/export/ReadBack.h"

#include "testkit/Fixture.h"

#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

std::unique_ptr<TextGridModel> GridOf(std::initializer_list<std::vector<std::string>> rows) {
    // The first row sets the column count, so the list must not be empty; a shorter later row
    // leaves its last cells unset.
    auto grid = std::make_unique<TextGridModel>(static_cast<int>(rows.begin()->size()));
    grid->SetRowCount(static_cast<int>(rows.size()));
    int row = 0;
    for (const auto& cells : rows) {
        for (std::size_t col = 0; col < cells.size(); ++col) {
            grid->SetCell(static_cast<int>(col), row, testkit::Cp(cells[col]));
        }
        ++row;
    }
    return grid;
}

ExportTable ResultColumns(const TextGridModel& grid) {
    using enum CellKind;
    return ExportTable{grid,
                       {Text, Text, Text, Time, Integer, Integer, Integer},
                       QStringLiteral("Отчёт по тестированию группы 5А по предмету Физика 12.05.2004."),
                       QStringLiteral("12.05.2004"),
                       QStringLiteral("HH:mm:ss")};
}

QJsonObject ReadBack(const char* kind, const QString& path) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VEDATOR_READ_BACK), QString::fromLatin1(kind), path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Output that is no JSON, as after a failed start, gives an empty object, so callers fail on
    // their comparisons and don't crash.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
