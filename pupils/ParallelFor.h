#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The number of threads that read the archive: as many as the machine runs at once, at most eight (a results
// tree on one disk or one share gains nothing from more).
inline int ArchiveThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Calls work(item, thread) for every item in [0, count) on up to `threads` threads, the items handed out one at
// a time; `thread` is in [0, threads). The first exception thrown is thrown again once all threads are done.
template <class Work> void ParallelFor(int count, int threads, Work work) {
    threads = std::max(1, std::min(threads, count));
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](int thread) {
        try {
            for (int item = next++; item < count; item = next++) {
                work(item, thread);
            }
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure) {
                failure = std::current_exception();
            }
            next = count;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    for (int thread = 1; thread < threads; ++thread) {
        try {
            pool.emplace_back(run, thread);
        } catch (const std::system_error&) {
            break; // no more threads to be had: those running share the rest
        }
    }
    run(0);
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
