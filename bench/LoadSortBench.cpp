// Loading a result file into the report window's grid, sorted, with the grid's view attached and painted,
// against the faster of two floors that read, decode, sort and draw the same table with no code of the
// program (bench/LoadFloor.h). Each floor's table is checked to be the grid's, cell for cell, before
// anything is timed. From 10^5 to 10^6 records the load's time may grow by at most a tenth more than the
// floor's.
#include "bench/BenchData.h"
#include "bench/LoadFloor.h"
#include "bench/SideBySide.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"
#include "ui/TextGrid.h"

#include <QImage>

namespace {

// The report window's grid.
constexpr QSize kViewSize(769, 425);
const std::vector<int> kWidths = {160, 160, 160, 118, 60, 50, 50};

void LoadAndSort(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const testkit::TempDir dir;
    const auto path = bench::WriteResults(dir.Path(), bench::People(n));
    const DataDirs dirs = DataDirs::At(dir.Path());
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);
    TextGrid view;
    view.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    view.SetGridModel(&grid);
    view.resize(kViewSize);
    view.show();
    QImage ours(kViewSize, QImage::Format_ARGB32_Premultiplied);
    const loadfloor::View floorView{kViewSize, view.font(), kWidths};
    QImage floors(kViewSize, QImage::Format_ARGB32_Premultiplied);

    LoadResults(grid, dirs, bench::kGroup, bench::kSubject, bench::kDate);
    for (const auto sort : {loadfloor::Sort::PrefixStableSort, loadfloor::Sort::RankCountingSort}) {
        if (const std::string differs = loadfloor::Differs(loadfloor::Load(path, sort), grid); !differs.empty()) {
            state.SkipWithError(("the floor's table is not the grid's: " + differs).c_str());
            return;
        }
    }
    auto floor = [&](loadfloor::Sort sort) {
        return [&, sort] {
            const loadfloor::Table table = loadfloor::Load(path, sort);
            loadfloor::Paint(table, floorView, floors);
        };
    };
    RunAgainstFloors(
        state, state.range(0), 1.5, [&] { ResetGrid(grid); },
        [&] {
            LoadResults(grid, dirs, bench::kGroup, bench::kSubject, bench::kDate);
            view.render(&ours);
        },
        {{"prefix_sort", floor(loadfloor::Sort::PrefixStableSort)},
         {"rank_sort", floor(loadfloor::Sort::RankCountingSort)}});
    state.counters["floor_growth"] = 1.1;
}

} // namespace

BENCHMARK(LoadAndSort)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
