// Memory a loaded table costs, as the process's resident size sees it: the bytes the grid holds per record
// against the record's cell text; the peak of a load of 10^6 records above where the process stood before,
// against what the grid holds after it; the peak over ten reloads of the same file against that of one;
// and where the resident size stands once the table is emptied, against before the load.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

#include <fstream>
#include <malloc.h>
#include <string>

namespace {

// The resident size now and its peak since the last ResetPeak, in bytes.
struct Resident {
    double now = 0;
    double peak = 0;
};

Resident ResidentSize() {
    std::ifstream status("/proc/self/status");
    Resident resident;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            resident.now = std::stod(line.substr(6)) * 1024;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            resident.peak = std::stod(line.substr(6)) * 1024;
        }
    }
    return resident;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}

// A data tree with one file of n people, and the grid the report window loads it into.
struct Loaded {
    explicit Loaded(std::size_t n) : records(n) {
        bench::WriteResults(dir.Path(), bench::People(n));
        PrepareTable(grid);
        // Where the process stands: what writing the file left with the allocator goes back first.
        ::malloc_trim(0);
    }
    void Load() { LoadResults(grid, DataDirs::At(dir.Path()), bench::kGroup, bench::kSubject, bench::kDate); }
    bool Complete() const { return grid.RowCount() == static_cast<int>(records) + 1; }

    std::size_t records;
    testkit::TempDir dir;
    TextGridModel grid{kResultColumns};
};

void GridBytesPerRecord(benchmark::State& state) {
    Loaded table(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ResetGrid(table.grid);
        table.Load();
    }
    if (!table.Complete()) {
        state.SkipWithError("the grid lost rows");
        return;
    }
    std::size_t textBytes = 0;
    for (int row = 1; row < table.grid.RowCount(); ++row) {
        for (int col = 0; col < table.grid.ColCount(); ++col) {
            textBytes += table.grid.Cell(col, row).size();
        }
    }
    const auto records = static_cast<double>(table.records);
    ReportAmounts(state, state.range(0), static_cast<double>(table.grid.HeldBytes()) / records,
                  static_cast<double>(textBytes) / records, 2.0);
}

void LoadPeak(benchmark::State& state) {
    Loaded table(static_cast<std::size_t>(state.range(0)));
    Resident before;
    Resident during;
    for (auto _ : state) {
        ResetGrid(table.grid);
        before = ResidentSize();
        if (!ResetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        table.Load();
        during = ResidentSize();
    }
    if (!table.Complete()) {
        state.SkipWithError("the grid lost rows");
        return;
    }
    ReportAmounts(state, state.range(0), during.peak - before.now, static_cast<double>(table.grid.HeldBytes()), 1.3);
    state.counters["rss_loaded_B"] = during.now - before.now;
}

void TenReloadsPeak(benchmark::State& state) {
    Loaded table(static_cast<std::size_t>(state.range(0)));
    double onePeak = 0;
    double tenPeak = 0;
    for (auto _ : state) {
        ResetGrid(table.grid);
        const Resident before = ResidentSize();
        ResetPeak();
        table.Load();
        onePeak = ResidentSize().peak - before.now;
        ResetPeak();
        for (int reload = 0; reload < 10; ++reload) {
            table.Load();
        }
        tenPeak = ResidentSize().peak - before.now;
    }
    if (!table.Complete()) {
        state.SkipWithError("the grid lost rows");
        return;
    }
    ReportAmounts(state, state.range(0), tenPeak, onePeak, 1.05);
}

void EmptiedResidentSize(benchmark::State& state) {
    Loaded table(static_cast<std::size_t>(state.range(0)));
    Resident before;
    Resident emptied;
    double loaded = 0;
    for (auto _ : state) {
        ResetGrid(table.grid);
        before = ResidentSize();
        table.Load();
        loaded = ResidentSize().now;
        ResetGrid(table.grid);
        emptied = ResidentSize();
    }
    ReportAmounts(state, state.range(0), emptied.now, before.now, 1.1);
    state.counters["rss_loaded_B"] = loaded;
}

} // namespace

BENCHMARK(GridBytesPerRecord)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPeak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TenReloadsPeak)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptiedResidentSize)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
