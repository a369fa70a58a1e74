#pragma once

#include <benchmark/benchmark.h>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// The console report, plus one line per run for the summary table of scripts/bench: name, n, time, floor,
// ratio, goal and whether it was met. Runs of one benchmark at several sizes that carry a "growth" counter
// also get a line comparing the growth of their time from one size to the next with n log n; those that
// carry "floor_growth" (its value the goal) compare it with the growth of their floor's time.
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(const std::string& tablePath);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    // A run that stopped with an error: its program must fail, so that a broken benchmark shows.
    bool AnyError() const { return anyError_; }

private:
    struct Point {
        double n;
        double seconds;
        double floorSeconds;
        double floorGrowthGoal; // 0: compared with n log n
    };

    void WriteRow(const std::string& name, const std::string& n, const std::string& time, const std::string& floor,
                  double ratio, double goal);

    std::ofstream table_;
    bool anyError_ = false;
    std::map<std::string, std::vector<Point>> growth_;
};
