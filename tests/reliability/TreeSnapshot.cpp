/*
 * Turns a directory tree into sorted text lines, so that two states of a disk can be compared as
 * plain vectors. The walk gives each path to Describe, which adds kind, mode and content to the
 * relative name, and WithoutEntry later drops the lines of something deleted on purpose.
 */
#include "tests/reliability/TreeSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string ContentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    }
    return std::to_string(hash);
}

std::string Describe(const fs::path& path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling or looping link still gets its line.
    if (::lstat(path.c_str(), &info) != 0) {
        return " gone";
    }
    const std::string mode = " mode " + std::to_string(info.st_mode & 07777);
    switch (info.st_mode & S_IFMT) {
    case S_IFLNK:
        return " -> " + fs::read_symlink(path).string();
    case S_IFDIR:
        return "/" + mode;
    case S_IFREG:
        return mode + " size " + std::to_string(info.st_size) + " hash " + ContentHash(path);
    case S_IFIFO:
        return " fifo" + mode;
    case S_IFCHR:
    case S_IFBLK:
        return " device " + std::to_string(info.st_rdev) + mode;
    default:
        return " other" + mode;
    }
}

} // namespace

std::vector<std::string> TreeSnapshot(const fs::path& root) {
    std::vector<std::string> lines;
    std::error_code error;
    // With an error code the walk stops instead of throwing; the lines gathered so far stay,
    // followed by one naming the error.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error)) {
        lines.push_back(it->path().lexically_relative(root).string() + Describe(it->path()));
    }
    if (error) {
        lines.push_back("(cannot be walked: " + error.message() + ")");
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> WithoutEntry(std::vector<std::string> snapshot, const std::string& gone) {
    std::erase_if(snapshot, [&](const std::string& line) {
        if (!line.starts_with(gone)) {
            return false;
        }
        // The name must end where `gone` ends: "x/ab" takes "x/ab/c mode 420" but leaves "x/abc
        // mode 420".
        const char next = line.size() > gone.size() ? line[gone.size()] : ' ';
        return next == '/' || next == ' ';
    });
    return snapshot;
}
