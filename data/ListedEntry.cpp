#include "data/ListedEntry.h"

#include "data/DirectoryEntries.h"
#include "data/DiskNames.h"

#include <algorithm>
#include <string>

namespace {

bool IsAscii(std::string_view native) {
    return std::all_of(native.begin(), native.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The one entry whose listed name `matches` accepts; `composed` is the disk form of a name it accepts, so that
// an ASCII entry, which lists as itself, is told without decoding.
template <class Matches>
std::optional<std::string> FindOne(const std::filesystem::path& dir, const std::string& composed, Matches matches) {
    std::optional<std::string> found;
    bool twice = false;
    const bool read = ForEachEntry(dir, [&](std::string_view native) {
        // An ASCII name lists as itself; the rest needs decoding.
        if (native == composed || (IsAscii(native) ? matches(native) : matches(NameFromDisk(native)))) {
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

// Whether `listed` is `stem` followed by `extension`, the extension's ASCII letters in any case.
bool ListsAsWithExtension(std::string_view listed, std::string_view stem, std::string_view extension) {
    return listed.size() == stem.size() + extension.size() && listed.starts_with(stem) &&
           std::equal(extension.begin(), extension.end(), listed.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

} // namespace

std::optional<std::string> FindListedEntry(const std::filesystem::path& dir, std::string_view name) {
    const auto composed = NameToDisk(name);
    if (!composed) {
        return std::nullopt;
    }
    return FindOne(dir, *composed, [&](std::string_view listed) { return listed == name; });
}

std::optional<std::string> FindListedEntry(const std::filesystem::path& dir, std::string_view stem,
                                           std::string_view extension) {
    const std::string name = std::string(stem) + std::string(extension);
    const auto composed = NameToDisk(name);
    if (!composed) {
        return std::nullopt;
    }
    return FindOne(dir, *composed,
                   [&](std::string_view listed) { return ListsAsWithExtension(listed, stem, extension); });
}
