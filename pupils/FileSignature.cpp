/*
 * Takes a file's size, times and identity from stat, so that a later look can tell whether the
 * file changed. SignatureOf and SignatureAt differ only in how they reach the file; both end in
 * Signature.
 */
#include "pupils/FileSignature.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
std::int64_t Ns(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
std::optional<FileSignature> Signature(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileSignature{static_cast<std::int64_t>(info.st_size), Ns(info.st_mtim), Ns(info.st_ctim),
                         static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)};
}
} // namespace

std::optional<FileSignature> SignatureOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? Signature(info) : std::nullopt;
}

std::optional<FileSignature> SignatureAt(int dirFd, const char* name) {
    struct stat info {};
    // Flag 0 follows links, as stat does.
    return ::fstatat(dirFd, name, &info, 0) == 0 ? Signature(info) : std::nullopt;
}

std::int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Read at 10 s with a 3 s tick, a file changed at 7 s or later counts as too recent, and so does
// one stamped after the read.
bool ChangedTooRecently(const FileSignature& signature, std::int64_t readAtNs) {
    const std::int64_t settled = readAtNs - kFileClockTickNs;
    return signature.modifiedNs >= settled || signature.changedNs >= settled;
}
