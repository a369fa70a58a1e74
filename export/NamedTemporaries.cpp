/*
 * Keeps the paths in a fixed static table that a signal handler can walk without locks or
 * allocation. A slot goes from free to claimed to published when a path is listed, and straight
 * back to free when it is removed. The atomic state guards the plain fields beside it, so they are
 * read only once published.
 */
#include "export/NamedTemporaries.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace named_temporaries {
namespace {

// A slot is claimed by its owner, filled, then published; a signal handler reads only published slots.
enum State : int { kFree, kClaimed, kPublished };

struct Slot {
    std::atomic<int> state{kFree};
    bool folder = false;
    char path[PATH_MAX] = {};
};

std::array<Slot, 8> slots;

bool List(const char* path, bool folder) {
    // A path of PATH_MAX - 1 bytes still fits with its closing NUL; a longer one is refused, not
    // cut.
    if (std::strlen(path) >= PATH_MAX) {
        return false;
    }
    for (Slot& slot : slots) {
        int expected = kFree;
        // The exchange lets one caller take a free slot. Publishing comes last, so a handler that
        // interrupts the copy skips the slot instead of reading half a path.
        if (slot.state.compare_exchange_strong(expected, kClaimed)) {
            std::strcpy(slot.path, path);
            slot.folder = folder;
            slot.state.store(kPublished);
            return true;
        }
    }
    return false;
}

} // namespace

bool Add(const char* path) {
    return List(path, false);
}

bool AddFolder(const char* path) {
    return List(path, true);
}

void Remove(const char* path) {
    for (Slot& slot : slots) {
        // Frees one slot a call: a path listed twice needs two calls.
        if (slot.state.load() == kPublished && std::strcmp(slot.path, path) == 0) {
            slot.state.store(kFree);
            return;
        }
    }
}

// A symbolic link at path is not followed, so the files it leads to stay. A subfolder survives
// unlinkat without flags, and rmdir then fails.
void RemoveFolderAndItsFiles(const char* path) {
    // getdents64 rather than readdir: no allocation, so a signal handler may call it.
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    ::unlinkat(folder, entry->d_name, 0);
                }
                // Records vary in length, so each one tells where the next begins.
                at += entry->d_reclen;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

void RemoveAllAndCloseFiles() {
    ::close_range(3, ~0U, 0);
    for (Slot& slot : slots) {
        if (slot.state.load() == kPublished) {
            if (slot.folder) {
                RemoveFolderAndItsFiles(slot.path);
            } else {
                ::unlink(slot.path);
            }
        }
    }
}

} // namespace named_temporaries
