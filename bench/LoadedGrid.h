#pragma once

#include "bench/BenchData.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

namespace bench {

// The result table as the report window holds it before printing: the results of n people, loaded.
inline void LoadPeople(TextGridModel& grid, std::size_t n) {
    const testkit::TempDir dir;
    WriteResults(dir.Path(), People(n));
    PrepareTable(grid);
    LoadResults(grid, DataDirs::At(dir.Path()), kGroup, kSubject, kDate);
}

} // namespace bench
