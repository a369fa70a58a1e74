// The program over a school's file server: a private Samba server on loopback and its share mounted
// through the FUSE client smbnetfs. Loading and sorting a result file through the share, against copying
// the same file from the share with cat; listing a subject's dates through the share, against ls -f of the
// same directory. The goals are for a large file and a long list; the small sizes explain them (each floor
// pays a process start). Without root, /dev/fuse or the Samba packages nothing is registered, and the reason
// is told.
#include "bench/BenchData.h"
#include "bench/QuietCommand.h"
#include "bench/SideBySide.h"
#include "data/NameList.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/SmbShare.h"
#include "ui/DropDownList.h"

#include <QDate>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Share {
    Share() { share.StartServer(); }
    sharetest::SmbShare share;
};

void LoadAndSortOverShare(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    Share s;
    const fs::path onServer = bench::WriteResults(s.share.ServerDir(), bench::People(n));
    s.share.Mount();
    const fs::path mounted = s.share.MountedDir() / onServer.lexically_relative(s.share.ServerDir());
    const DataDirs dirs = DataDirs::At(s.share.MountedDir());
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);

    // The floor reads the very bytes the program reads.
    const auto cat = sharetest::RunBounded({"cat", mounted.string()}, {}, std::chrono::seconds(60));
    if (cat.exitCode != 0 || cat.output != FileBytes(onServer)) {
        state.SkipWithError("cat does not give the file's bytes through the share");
        return;
    }
    bool complete = true;
    RunSideBySide(
        state, state.range(0), n >= 100000 ? 1.5 : 0, [&] { ResetGrid(grid); },
        [&] {
            LoadResults(grid, dirs, bench::kGroup, bench::kSubject, bench::kDate);
            complete = complete && grid.RowCount() == static_cast<int>(n) + 1;
        },
        [&] {
            complete = RunQuietly({"cat", mounted.string()}, CommandErrors::Shown) && complete;
        });
    if (!complete) {
        state.SkipWithError("the grid lost rows, or cat failed");
    }
}

void ListDatesOverShare(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Share s;
    const fs::path dir = s.share.ServerDir() / "Результаты" / "5А" / "Физика";
    fs::create_directories(dir);
    std::set<QString> written;
    for (int i = 0; i < count; ++i) {
        const QString date = QDate(1990, 1, 1).addDays(i).toString("dd.MM.yyyy");
        written.insert(date);
        std::ofstream(dir / (date.toStdString() + ".res")).put('\0');
    }
    s.share.Mount();
    const fs::path mounted = s.share.MountedDir() / "Результаты" / "5А" / "Физика";
    DropDownList list;
    list.SetSorted(true);
    const std::optional<fs::path> where = mounted;

    // The floor lists the same names.
    const auto ls = sharetest::RunBounded({"ls", "-f", mounted.string()}, {}, std::chrono::seconds(60));
    std::set<QString> listed;
    for (const QString& line : QString::fromUtf8(ls.output).split('\n', Qt::SkipEmptyParts)) {
        if (line != "." && line != "..") {
            listed.insert(line.chopped(4));
        }
    }
    if (ls.exitCode != 0 || listed != written) {
        state.SkipWithError("ls -f does not list the dates through the share");
        return;
    }
    bool complete = true;
    RunSideBySide(
        state, count, count >= 10000 ? 2.0 : 0, [&] { list.Empty(); },
        [&] {
            FillNameList(where, list);
            complete = complete && list.ItemCount() == count;
        },
        [&] {
            complete = RunQuietly({"ls", "-f", mounted.string()}, CommandErrors::Shown) && complete;
        });
    if (!complete) {
        state.SkipWithError("the list lost dates, or ls failed");
    }
}

const bool registered = [] {
    if (const auto why = sharetest::WhyNoShare()) {
        std::fprintf(stderr, "ShareBench: nothing measured: %s\n", why->c_str());
        return false;
    }
    benchmark::RegisterBenchmark("LoadAndSortOverShare", LoadAndSortOverShare)
        ->Arg(1000)
        ->Arg(100000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListDatesOverShare", ListDatesOverShare)
        ->Arg(100)
        ->Arg(10000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
