// Loading a result file into the grid model and sorting it, against the least any load must do: read the
// file and decode every field of every record into its cell text.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "data/ResultFile.h"
#include "report/ResultCells.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

namespace {

void LoadAndSort(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const testkit::TempDir dir;
    const auto path = bench::WriteResults(dir.Path(), bench::People(n));
    const DataDirs dirs = DataDirs::At(dir.Path());
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);

    bool complete = true;
    RunSideBySide(
        state, state.range(0), 2.0, [&] { ResetGrid(grid); },
        [&] {
            LoadResults(grid, dirs, bench::kGroup, bench::kSubject, bench::kDate);
            complete = complete && grid.RowCount() == static_cast<int>(n) + 1;
        },
        [&] {
            const auto file = ResultFile::Open(path);
            const QString timeFormat = LongTimeFormat();
            while (!file->AtEnd()) {
                auto cells = ResultCells(file->ReadNext(), timeFormat);
                benchmark::DoNotOptimize(cells);
            }
        });
    if (!complete) {
        state.SkipWithError("the grid lost rows");
    }
    state.counters["growth"] = 1;
}

} // namespace

BENCHMARK(LoadAndSort)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
