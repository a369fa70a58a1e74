#include "data/ListedEntry.h"

#include "data/DirectoryEntries.h"
#include "data/DiskNames.h"

#include <algorithm>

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
    std::optional<std::string> found;
    bool twice = false;
    const bool read = ForEachEntry(dir, [&](std::string_view native) {
        // An ASCII name lists as itself, so only its own spelling can match; the rest needs decoding.
        if (native == *composed || (!IsAscii(native) && NameFromDisk(native) == name)) {
            twice = found.has_value();
            found = std::string(native);
        }
        return !twice;
    });
    if (!read || twice) {
        return std::nullopt;
    }
    return found;
}
