#include "data/ListedEntry.h"

#include "data/DiskNames.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

namespace {

bool IsAscii(std::string_view native) {
    return std::all_of(native.begin(), native.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::optional<std::string> FindListedEntry(const std::filesystem::path& dir, std::string_view name) {
    const auto composed = NameToDisk(name);
    if (!composed) {
        return std::nullopt;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), &::closedir);
    if (!stream) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            break;
        }
        const std::string_view native = entry->d_name;
        if (native == "." || native == "..") {
            continue;
        }
        // An ASCII name lists as itself, so only its own spelling can match; the rest needs decoding.
        const bool lists = native == *composed || (!IsAscii(native) && NameFromDisk(native) == name);
        if (!lists) {
            continue;
        }
        if (found) {
            return std::nullopt;
        }
        found = std::string(native);
    }
    if (errno != 0) {
        return std::nullopt;
    }
    return found;
}
