/*
 * Turns error-free benchmark runs that carry a "ratio" counter into rows of a text table, beside
 * the usual console report. ReportRuns writes each row as the run comes in and also keeps timings
 * by family in growth_. Finalize then compares neighbouring sizes within a family, which is
 * possible only once their runs have been reported. When no table is open, rows are dropped and
 * the console report goes on.
 */
#include "bench/TableReporter.h"

#include <cmath>
#include <cstdio>

namespace {

double CounterOr(const benchmark::BenchmarkReporter::Run& run, const char* name, double fallback) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? fallback : it->second.value;
}

std::string Format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string Seconds(double seconds) {
    if (seconds >= 1) {
        return Format("%.3f s", seconds);
    }
    // A value of 0.0025 prints as "2.500 ms" and 0.00004 as "40.0 us"; a missing floor, read as 0,
    // prints as "0.0 us".
    if (seconds >= 1e-3) {
        return Format("%.3f ms", seconds * 1e3);
    }
    return Format("%.1f us", seconds * 1e6);
}

std::string Bytes(double bytes) {
    // The magnitude picks the unit, so a negative figure is scaled too: -2500000 prints as "-2.5
    // MB".
    if (std::fabs(bytes) >= 1e6) {
        return Format("%.1f MB", bytes / 1e6);
    }
    return Format("%.1f B", bytes);
}

std::string Count(double n) {
    return Format("%.0f", n);
}

// The family's name: the run's name without its arguments.
std::string Family(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.function_name;
}

// The name with its arguments, without how it was timed or how often it ran.
std::string ShortName(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.args.empty() ? Family(run) : Family(run) + "/" + run.run_name.args;
}

} // namespace

TableReporter::TableReporter(const std::string& tablePath) {
    if (!tablePath.empty()) {
        // Appending keeps the rows already in the file.
        table_.open(tablePath, std::ios::app);
    }
}

void TableReporter::WriteRow(const std::string& name, const std::string& n, const std::string& time,
                             const std::string& floor, double ratio, double goal) {
    if (!table_.is_open()) {
        return;
    }
    // A figure without a goal is there to explain another one.
    const bool hasGoal = goal > 0;
    char line[256];
    std::snprintf(line, sizeof line, "%-42s %16s %14s %14s %7.2f %8s  %s\n", name.c_str(), n.c_str(), time.c_str(),
                  floor.c_str(), ratio, hasGoal ? Format("<= %.2f", goal).c_str() : "-",
                  !hasGoal        ? ""
                  : ratio <= goal ? "met"
                                  : "MISSED");
    table_ << line;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Once set, the flag stays set through later calls.
        anyError_ = anyError_ || run.error_occurred;
        if (run.error_occurred || run.run_type != Run::RT_Iteration || run.counters.count("ratio") == 0) {
            continue;
        }
        const double n = CounterOr(run, "n", 0);
        const double ratio = CounterOr(run, "ratio", 0);
        const double goal = CounterOr(run, "goal", 0);
        if (run.counters.count("work_B") != 0) {
            WriteRow(ShortName(run), Count(n), Bytes(CounterOr(run, "work_B", 0)), Bytes(CounterOr(run, "floor_B", 0)),
                     ratio, goal);
            // Figures in bytes stay out of growth_, whose points hold seconds.
            continue;
        }
        // Manual time is kept in seconds before the time unit is applied; a median, where given, is the figure.
        const double seconds =
            CounterOr(run, "work_s", run.real_accumulated_time / static_cast<double>(run.iterations));
        const double floorSeconds = CounterOr(run, "floor_s", 0);
        WriteRow(ShortName(run), Count(n), Seconds(seconds), Seconds(floorSeconds), ratio, goal);
        const double floorGrowthGoal = CounterOr(run, "floor_growth", 0);
        if (CounterOr(run, "growth", 0) != 0 || floorGrowthGoal != 0) {
            // The key leaves out the arguments, so the sizes of one benchmark gather under it in
            // the order they were reported.
            growth_[Family(run)].push_back({n, seconds, floorSeconds, floorGrowthGoal});
        }
    }
}

void TableReporter::Finalize() {
    // Time growing from n1 to n2 by no more than (n2 log n2) / (n1 log n1) is no worse than n log n.
    for (const auto& [family, points] : growth_) {
        // Starting at 1 pairs each size with the one before it; a family with a single point gets
        // no growth row.
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point& a = points[i - 1];
            const Point& b = points[i];
            const double timeGrowth = b.seconds / a.seconds;
            if (b.floorGrowthGoal != 0) {
                // Time growing x12 over a floor growing x10 gives 1.20, which meets a goal of
                // 1.25.
                const double floorGrowth = b.floorSeconds / a.floorSeconds;
                WriteRow(family + " growth", Count(a.n) + "->" + Count(b.n), Format("x%.2f", timeGrowth),
                         Format("floor x%.2f", floorGrowth), timeGrowth / floorGrowth, b.floorGrowthGoal);
                continue;
            }
            // The base of the logarithm cancels out. From n = 1000 to 10000 this is, in base 10,
            // 40000 / 3000 = 13.33, so time growing x12 gives 0.90 and meets the goal of 1.0. The
            // earlier n must be above 1, since log 1 is 0 and would leave a zero divisor.
            const double nLogNGrowth = (b.n * std::log(b.n)) / (a.n * std::log(a.n));
            WriteRow(family + " growth", Count(a.n) + "->" + Count(b.n), Format("x%.2f", timeGrowth),
                     Format("nlogn x%.2f", nLogNGrowth), timeGrowth / nLogNGrowth, 1.0);
        }
    }
    ConsoleReporter::Finalize();
}
