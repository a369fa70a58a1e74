/*
 * Linker wrappers around read and readdir that make the real call first and then ask Due whether
 * the armed action should run. One mutex guards the armed state, which After fills and Disarm or
 * the firing itself empties.
 */
#include "tests/fileserver/support/ReadHook.h"

#include <climits>
#include <dirent.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);
extern "C" dirent* __real_readdir(DIR* dir);

namespace readhook {
namespace {

std::mutex mutex;
Call armedCall = Call::Read;
std::string prefix;
int left = 0;
bool fired = false;
std::function<void()> pending;

// The slash added to both sides keeps "/mnt/ab" from matching "/mnt/a", while the directory itself
// still matches.
bool Beneath(int fd) {
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && (std::string(target, static_cast<std::size_t>(length)) + "/").starts_with(prefix);
}

// After a call of `call` on `fd` that gave data: the action due now, if any.
std::function<void()> Due(Call call, int fd) {
    const std::lock_guard lock(mutex);
    // The count drops only for calls that pass the earlier checks; with n = 1 the first of them
    // fires.
    if (!pending || call != armedCall || !Beneath(fd) || --left > 0) {
        return {};
    }
    fired = true;
    // Emptying `pending` makes the action run once. The caller runs it after the lock is released,
    // so reads made by the action can come through here without a deadlock.
    return std::exchange(pending, {});
}

} // namespace

void After(Call call, const std::filesystem::path& under, int n, std::function<void()> action) {
    const std::lock_guard lock(mutex);
    armedCall = call;
    prefix = under.string() + "/";
    left = n;
    fired = false;
    pending = std::move(action);
}

void Disarm() {
    const std::lock_guard lock(mutex);
    pending = {};
}

bool Fired() {
    const std::lock_guard lock(mutex);
    return fired;
}

} // namespace readhook

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    const ssize_t got = __real_read(fd, buffer, count);
    if (got > 0) {
        if (const auto action = readhook::Due(readhook::Call::Read, fd)) {
            action();
        }
    }
    return got;
}

extern "C" dirent* __wrap_readdir(DIR* dir) {
    dirent* entry = __real_readdir(dir);
    if (entry != nullptr) {
        if (const auto action = readhook::Due(readhook::Call::ReadDir, ::dirfd(dir))) {
            action();
        }
    }
    return entry;
}
