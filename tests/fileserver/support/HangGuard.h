#pragma once

#include "tests/fileserver/support/SmbShare.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// One call through a hung client fails after at most three times its timeout; a user's step makes a few.
constexpr auto kStepBound = sharetest::SmbShare::kSmbTimeout * 3 * 4;

// Bounds one step of a test that may wait on the mount: past `bound`, it ends the client, so that whatever
// blocks in the mount returns with an error and the test goes on to fail instead of hanging.
class HangGuard {
public:
    HangGuard(sharetest::SmbShare& share, std::chrono::milliseconds bound = kStepBound);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    bool Fired() const { return fired_; }
    std::chrono::milliseconds Elapsed() const;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> fired_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::thread thread_;
};
