#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <utility>

// Runs work that blocks (a call to the spooler) on a thread of its own while this thread calls keepAlive
// every few milliseconds until it is done, so that windows can repaint meanwhile; without keepAlive the
// work runs here. What work throws comes back here.
template <class Work> auto RunWhileWaiting(Work work, const std::function<void()>& keepAlive) -> decltype(work()) {
    if (!keepAlive) {
        return work();
    }
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        keepAlive();
    }
    return done.get();
}
