#include "print/PrintCancel.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> cancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void CancelAllPrints() {
    cancelled.store(true, std::memory_order_relaxed);
}

bool PrintsCancelled() {
    return cancelled.load(std::memory_order_relaxed);
}
