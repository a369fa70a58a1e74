#include "pupils/FileSignature.h"

#include <chrono>
#include <sys/stat.h>

namespace {
std::int64_t Ns(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

std::optional<FileSignature> SignatureOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileSignature{static_cast<std::int64_t>(info.st_size), Ns(info.st_mtim), Ns(info.st_ctim),
                         static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)};
}

std::int64_t WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool ChangedTooRecently(const FileSignature& signature, std::int64_t readAtNs) {
    const std::int64_t settled = readAtNs - kFileClockTickNs;
    return signature.modifiedNs >= settled || signature.changedNs >= settled;
}
