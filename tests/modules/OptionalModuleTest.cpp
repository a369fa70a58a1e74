#include "modules/OptionalModule.h"
#include "export/ExportTable.h"
#include "export/XlsxWriter.h"
#include "statistics/StatisticsDialog.h"
#include "testkit/Fixture.h"

#include <QLabel>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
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

namespace {

// What may lie where a module belongs, each in a folder of its own: made from the build's spreadsheet module.
enum class Broken {
    Missing,
    Truncated,
    CutInItsCode,
    HeadersOnly,
    Fifo,
    Directory,
    NotElf,
    ForeignLibrary,
    OtherVersion
};

// Where the middle of a module's code lies in its file: a file cut there faults once the loader touches it.
std::uintmax_t MiddleOfCode(const std::filesystem::path& module) {
    std::ifstream in(module, std::ios::binary);
    ElfW(Ehdr) header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        in.read(reinterpret_cast<char*>(&segment), sizeof segment);
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            return segment.p_offset + segment.p_filesz / 2;
        }
    }
    ADD_FAILURE() << "no code in " << module;
    return 0;
}

std::filesystem::path Lay(Broken kind, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path real = fs::path(VEDATOR_MODULE_DIR) / "vedator-xlsx.so";
    const fs::path module = dir / "vedator-xlsx.so";
    const auto copyCut = [&](std::uintmax_t size) {
        fs::copy_file(real, module);
        fs::resize_file(module, size);
    };
    switch (kind) {
    case Broken::Missing:
        break;
    case Broken::Truncated:
        copyCut(fs::file_size(real) * 2 / 3);
        break;
    case Broken::CutInItsCode:
        copyCut(MiddleOfCode(real));
        break;
    case Broken::HeadersOnly:
        copyCut(64);
        break;
    case Broken::Fifo:
        EXPECT_EQ(::mkfifo(module.c_str(), 0644), 0);
        break;
    case Broken::Directory:
        fs::create_directory(module);
        break;
    case Broken::NotElf:
        std::ofstream(module) << "#!/bin/sh\necho not a module\n";
        break;
    case Broken::ForeignLibrary:
        fs::copy_file(VEDATOR_FOREIGN_LIBRARY, module);
        break;
    case Broken::OtherVersion:
        return VEDATOR_OTHER_VERSION_DIR;
    }
    return dir;
}

} // namespace

// Whatever lies in a module's place, it is refused before any of it is mapped or run (no fault on a cut
// file, no wait on a FIFO), with the message of a missing module; one of another version (an upgrade while
// the program runs) says so. Either way the spreadsheet and the chart fail with the reason.
TEST(OptionalModule, AnythingButAModuleOfThisVersionIsRefusedWithTheReason) {
    constexpr const char* kMissing = "is missing or damaged; install the program again";
    const std::pair<Broken, const char*> cases[] = {
        {Broken::Missing, kMissing},
        {Broken::Truncated, kMissing},
        {Broken::CutInItsCode, kMissing},
        {Broken::HeadersOnly, kMissing},
        {Broken::Fifo, kMissing},
        {Broken::Directory, kMissing},
        {Broken::NotElf, kMissing},
        {Broken::ForeignLibrary, kMissing},
        {Broken::OtherVersion, "belongs to another version of the program; start the program again"},
    };
    for (const auto& [kind, reason] : cases) {
        const testkit::TempDir dir;
        const ModulesIn elsewhere(Lay(kind, dir.Path()));
        QString error;
        EXPECT_EQ(ModuleFunction("vedator-xlsx.so", VEDATOR_XLSX_TAG, "vedator_write_sheet", error), nullptr);
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << static_cast<int>(kind) << error.toStdString();

        TextGridModel grid(2);
        const ExportTable table{grid, {CellKind::Text, CellKind::Integer}, "title", "sheet", "HH:mm:ss"};
        const QString target = QString::fromStdString((dir.Path() / "out.xlsx").string());
        const WriteResult written = WriteXlsxFile(table, target);
        EXPECT_FALSE(written.ok);
        // The detail for the command line; the window's words in Russian alone.
        EXPECT_TRUE(written.reasonInEnglish.contains(QString::fromUtf8(reason)))
            << written.reasonInEnglish.toStdString();
        EXPECT_TRUE(written.reason.startsWith("модуль таблиц vedator-xlsx.so не загружается"))
            << written.reason.toStdString();
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.xlsx"));

        const StatisticsDialog dialog(ResultStatistics{}, "test", nullptr);
        const auto* note = qobject_cast<const QLabel*>(dialog.Chart());
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith("Диаграмма недоступна: ")) << note->text().toStdString();
    }
}
