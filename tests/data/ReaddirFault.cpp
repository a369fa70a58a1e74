/*
 * Counts the entries handed out per open `DIR*` and, past the limit set by the latest
 * `FailingReads` object, answers EIO instead of calling the real readdir. The wrappers and that
 * object share the state below under one mutex. A second object would overwrite the first one's
 * state, so they must not overlap.
 */
#include "tests/data/ReaddirFault.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

extern "C" dirent* __real_readdir(DIR* dir);
extern "C" int __real_closedir(DIR* dir);

namespace readdir_fault {
namespace {

std::mutex mutex;
std::optional<std::filesystem::path> failing;
int allowed = 0;
int failures = 0;
std::map<DIR*, int> given; // entries given so far, per open reading of the failing directory

bool IsFailingDirectory(DIR* dir) {
    char target[PATH_MAX];
    // A `DIR*` carries no path, but the kernel's link for its descriptor does. That link is fully
    // resolved, so the constructor stores the canonical path to match it.
    const std::string link = "/proc/self/fd/" + std::to_string(::dirfd(dir));
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::filesystem::path(std::string(target, static_cast<std::size_t>(length))) == *failing;
}

} // namespace

FailingReads::FailingReads(const std::filesystem::path& dir, int entries) {
    const std::lock_guard lock(mutex);
    failing = std::filesystem::canonical(dir);
    allowed = entries;
    failures = 0;
    given.clear();
}

FailingReads::~FailingReads() {
    const std::lock_guard lock(mutex);
    failing.reset();
    given.clear();
}

int FailingReads::Failures() const {
    const std::lock_guard lock(mutex);
    return failures;
}

} // namespace readdir_fault

extern "C" dirent* __wrap_readdir(DIR* dir) {
    using namespace readdir_fault;
    {
        const std::lock_guard lock(mutex);
        // With `allowed` 2 the counts 0 and 1 pass and the third call fails. Other directories
        // never enter the map.
        if (failing && IsFailingDirectory(dir) && given[dir]++ >= allowed) {
            ++failures;
            errno = EIO;
            return nullptr;
        }
    }
    return __real_readdir(dir);
}

extern "C" int __wrap_closedir(DIR* dir) {
    {
        const std::lock_guard lock(readdir_fault::mutex);
        // Erased before the real close: the address may be reused for a later reading, which must
        // count from zero.
        readdir_fault::given.erase(dir);
    }
    return __real_closedir(dir);
}
