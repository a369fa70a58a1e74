// Bytes the grid holds per loaded record, against the bytes of the record's seven cell texts. The heap
// growth the load leaves behind is reported too, as a check on what the grid says it holds.
#include "bench/BenchData.h"
#include "bench/SideBySide.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

#include <malloc.h>

namespace {

std::size_t HeapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped on their own and counted apart
}

void GridBytesPerRecord(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const testkit::TempDir dir;
    bench::WriteResults(dir.Path(), bench::People(n));
    const DataDirs dirs = DataDirs::At(dir.Path());
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);

    std::size_t heapGrowth = 0;
    for (auto _ : state) {
        ResetGrid(grid);
        const std::size_t before = HeapInUse();
        LoadResults(grid, dirs, bench::kGroup, bench::kSubject, bench::kDate);
        heapGrowth = HeapInUse() - before;
    }
    if (grid.RowCount() != static_cast<int>(n) + 1) {
        state.SkipWithError("the grid lost rows");
        return;
    }
    std::size_t textBytes = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            textBytes += grid.Cell(col, row).size();
        }
    }
    const auto records = static_cast<double>(n);
    ReportAmounts(state, state.range(0), static_cast<double>(grid.HeldBytes()) / records,
                  static_cast<double>(textBytes) / records, 3.0);
    state.counters["heap_B"] = static_cast<double>(heapGrowth) / records;
}

} // namespace

BENCHMARK(GridBytesPerRecord)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
