#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>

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
