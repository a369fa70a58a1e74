/*
 * A watcher thread waits for the destructor's signal and aborts the mount if the bound passes
 * first.
 */
#include "tests/fileserver/support/HangGuard.h"

HangGuard::HangGuard(sharetest::SmbShare& share, std::chrono::milliseconds bound) {
    thread_ = std::thread([this, &share, bound] {
        std::unique_lock lock(mutex_);
        // The predicate also covers a destructor that set the flag before this wait began.
        if (!done_.wait_for(lock, bound, [this] { return finished_; })) {
            fired_ = true;
            share.AbortMount();
        }
    });
}

HangGuard::~HangGuard() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    thread_.join();
}

std::chrono::milliseconds HangGuard::Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
}
