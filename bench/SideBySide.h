#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Times the work and its floor in turn within every iteration, so that both meet the same machine state;
// which one goes first alternates, so neither always finds the caches warmed by the other. The benchmark's
// own time is the work's (register it with UseManualTime); the counters carry the floor, the ratio and the
// goal, so every run reports its figure against the floor on its own.
//
// prepare() runs untimed before each of the two, to put back whatever the previous one changed.
template <class Prepare, class Work, class Floor>
void RunSideBySide(benchmark::State& state, std::int64_t n, double goal, Prepare prepare, Work work, Floor floor) {
    using Clock = std::chrono::steady_clock;
    auto timed = [&](auto& job) {
        prepare();
        const auto start = Clock::now();
        job();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Once each, untimed, so that neither pays alone for what the first run of anything costs.
    timed(floor);
    timed(work);
    double workSeconds = 0;
    double floorSeconds = 0;
    bool workFirst = false;
    for (auto _ : state) {
        double thisWork = 0;
        if (workFirst) {
            thisWork = timed(work);
            floorSeconds += timed(floor);
        } else {
            floorSeconds += timed(floor);
            thisWork = timed(work);
        }
        workSeconds += thisWork;
        workFirst = !workFirst;
        state.SetIterationTime(thisWork);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["n"] = static_cast<double>(n);
    state.counters["floor_s"] = floorSeconds / iterations;
    state.counters["ratio"] = workSeconds / floorSeconds;
    state.counters["goal"] = goal;
}

// A figure that is no time: bytes (or any amount) of the work against its floor.
inline void ReportAmounts(benchmark::State& state, std::int64_t n, double work, double floor, double goal) {
    state.counters["n"] = static_cast<double>(n);
    state.counters["work_B"] = work;
    state.counters["floor_B"] = floor;
    state.counters["ratio"] = work / floor;
    state.counters["goal"] = goal;
}

// The work against the faster of several floors, each timed in every round with the work, in an order that
// turns from round to round; the figures are medians of the rounds. The benchmark's time is the work's
// median (register it with UseManualTime); "floor_s" is the faster floor's median, and a counter per floor
// gives each one's own.
template <class Prepare, class Work>
void RunAgainstFloors(benchmark::State& state, std::int64_t n, double goal, Prepare prepare, Work work,
                      const std::vector<std::pair<std::string, std::function<void()>>>& floors) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::function<void()>> jobs = {work};
    for (const auto& floor : floors) {
        jobs.push_back(floor.second);
    }
    std::vector<std::vector<double>> seconds(jobs.size());
    auto timed = [&](std::size_t job) {
        prepare();
        const auto start = Clock::now();
        jobs[job]();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (std::size_t job = 0; job < jobs.size(); ++job) {
        timed(job); // once each, untimed, so that none pays alone for what the first run of anything costs
    }
    std::size_t round = 0;
    for (auto _ : state) {
        double thisWork = 0;
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            const std::size_t job = (k + round) % jobs.size();
            const double took = timed(job);
            seconds[job].push_back(took);
            thisWork = job == 0 ? took : thisWork;
        }
        ++round;
        state.SetIterationTime(thisWork);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t mid = values.size() / 2;
        return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    };
    const double workMedian = median(seconds[0]);
    double fastest = 0;
    for (std::size_t f = 0; f < floors.size(); ++f) {
        const double floorMedian = median(seconds[f + 1]);
        state.counters[floors[f].first + "_s"] = floorMedian;
        fastest = f == 0 ? floorMedian : std::min(fastest, floorMedian);
    }
    state.counters["n"] = static_cast<double>(n);
    state.counters["work_s"] = workMedian;
    state.counters["floor_s"] = fastest;
    state.counters["ratio"] = workMedian / fastest;
    state.counters["goal"] = goal;
}
