#pragma once

#include "bench/BenchData.h"
#include "report/ReportLines.h"

#include <string>
#include <vector>

namespace bench {

// The printed report's lines made all at once, for a floor that is handed them ready.
inline std::vector<std::string> ReportLinesOf(const TextGridModel& grid) {
    const PrintedLines report = ReportLines(grid, kGroup, kSubject, kDate);
    std::vector<std::string> lines;
    lines.reserve(report.count);
    for (std::size_t i = 0; i < report.count; ++i) {
        lines.push_back(report.line(i));
    }
    return lines;
}

} // namespace bench
