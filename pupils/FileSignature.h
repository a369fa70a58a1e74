#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// What the file system says of a file without reading it. Any write changes its change time, which no program
// can set back, so a file rewritten in place with its size and modification time restored still differs.
struct FileSignature {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    bool operator==(const FileSignature&) const = default;
};

// The signature of the file the path leads to (links followed, as opening it does); nothing when it cannot be
// had or the entry is not a regular file.
std::optional<FileSignature> SignatureOf(const std::filesystem::path& path);
// The same for an entry of the directory open as dirFd: no walk along the path for each of its files.
std::optional<FileSignature> SignatureAt(int dirFd, const char* name);

// The wall clock now, in nanoseconds since 1970.
std::int64_t WallClockNs();

// Wider than the coarsest clock a results tree may sit on (two seconds on FAT).
inline constexpr std::int64_t kFileClockTickNs = 3'000'000'000;

// Whether a write could still follow within the same tick of the file system's clock and leave the signature as
// it is: the file changed less than a couple of seconds before it was read (or, with a clock set back, after).
// Such a file is read again next time instead of being trusted.
bool ChangedTooRecently(const FileSignature& signature, std::int64_t readAtNs);
