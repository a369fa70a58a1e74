#include "export/NamedTemporaries.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace named_temporaries {
namespace {

// A slot is claimed by its owner (kClaimed), filled, then published with the folder's descriptor; a signal
// handler reads only published slots.
constexpr int kFree = -1;
constexpr int kClaimed = -2;

struct Slot {
    std::atomic<int> dirFd{kFree};
    char name[NAME_MAX + 1] = {};
};

std::array<Slot, 8> slots;

} // namespace

bool Add(int dirFd, const char* name) {
    if (dirFd < 0 || std::strlen(name) > NAME_MAX) {
        return false;
    }
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.dirFd.compare_exchange_strong(expected, kClaimed)) {
            std::strcpy(slot.name, name);
            slot.dirFd.store(dirFd);
            return true;
        }
    }
    return false;
}

void Remove(int dirFd, const char* name) {
    for (Slot& slot : slots) {
        if (slot.dirFd.load() == dirFd && std::strcmp(slot.name, name) == 0) {
            slot.dirFd.store(kFree);
            return;
        }
    }
}

void UnlinkAll() {
    for (Slot& slot : slots) {
        if (const int dirFd = slot.dirFd.load(); dirFd >= 0) {
            ::unlinkat(dirFd, slot.name, 0);
        }
    }
}

} // namespace named_temporaries
