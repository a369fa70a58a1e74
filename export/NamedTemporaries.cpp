#include "export/NamedTemporaries.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace named_temporaries {
namespace {

// A slot is claimed by its owner, filled, then published; a signal handler reads only published slots.
enum State : int { kFree, kClaimed, kPublished };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};

std::array<Slot, 8> slots;

} // namespace

bool Add(const char* path) {
    if (std::strlen(path) >= PATH_MAX) {
        return false;
    }
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kClaimed)) {
            std::strcpy(slot.path, path);
            slot.state.store(kPublished);
            return true;
        }
    }
    return false;
}

void Remove(const char* path) {
    for (Slot& slot : slots) {
        if (slot.state.load() == kPublished && std::strcmp(slot.path, path) == 0) {
            slot.state.store(kFree);
            return;
        }
    }
}

void RemoveAllAndCloseFiles() {
    ::close_range(3, ~0U, 0);
    for (Slot& slot : slots) {
        if (slot.state.load() == kPublished) {
            ::unlink(slot.path);
        }
    }
}

} // namespace named_temporaries
