#include "modules/OptionalModule.h"
#include "export/ExportTable.h"
#include "export/XlsxWriter.h"
#include "statistics/StatisticsDialog.h"
#include "testkit/Fixture.h"

#include <QLabel>
#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Points the loader elsewhere for one test, and back to the build's modules after it.
class ModulesIn {
public:
    explicit ModulesIn(const std::filesystem::path& dir) { FindModulesIn(dir); }
    ~ModulesIn() { FindModulesIn(VEDATOR_MODULE_DIR); }
};

} // namespace

TEST(OptionalModule, TheBuildsModulesLoadAndGiveTheirFunctions) {
    const std::tuple<const char*, const char*, const char*> modules[] = {
        {"vedator-xlsx.so", VEDATOR_XLSX_TAG, "vedator_write_sheet"},
        {"vedator-charts.so", VEDATOR_CHARTS_TAG, "vedator_distribution_chart"},
    };
    for (const auto& [file, tag, function] : modules) {
        QString error;
        EXPECT_NE(ModuleFunction(file, tag, function, error), nullptr) << error.toStdString();
        EXPECT_EQ(ModuleFunction(file, tag, "no_such_function", error), nullptr);
        EXPECT_FALSE(error.isEmpty());
        // The same file, asked for by another make of the program, once it is open.
        EXPECT_EQ(ModuleFunction(file, "0.0.0+0000000000000001", function, error), nullptr);
        EXPECT_TRUE(error.contains("belongs to another version of the program")) << error.toStdString();
    }
}

// A module of another version (an upgrade while the program runs) is refused before any of its code runs;
// one that is missing is said to be. Either way the spreadsheet and the chart fail with the reason.
TEST(OptionalModule, AModuleOfAnotherVersionOrNoneIsRefusedWithTheReason) {
    const testkit::TempDir empty;
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {VEDATOR_OTHER_VERSION_DIR, "belongs to another version of the program"},
        {empty.Path(), "No such file"},
    };
    for (const auto& [dir, reason] : cases) {
        const ModulesIn elsewhere(dir);
        QString error;
        EXPECT_EQ(ModuleFunction("vedator-xlsx.so", VEDATOR_XLSX_TAG, "vedator_write_sheet", error), nullptr);
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << error.toStdString();

        TextGridModel grid(2);
        const ExportTable table{grid, {CellKind::Text, CellKind::Integer}, "title", "sheet", "HH:mm:ss"};
        const QString target = QString::fromStdString((empty.Path() / "out.xlsx").string());
        const WriteResult written = WriteXlsxFile(table, target);
        EXPECT_FALSE(written.ok);
        EXPECT_TRUE(written.reason.contains(QString::fromUtf8(reason))) << written.reason.toStdString();
        EXPECT_FALSE(std::filesystem::exists(empty.Path() / "out.xlsx"));

        const StatisticsDialog dialog(ResultStatistics{}, "test", nullptr);
        const auto* note = qobject_cast<const QLabel*>(dialog.Chart());
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith("Диаграмма недоступна: ")) << note->text().toStdString();
    }
}
