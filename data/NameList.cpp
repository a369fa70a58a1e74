/*
 * Lists a directory's entries as sorted names with their extensions cut. Both listing functions
 * read through EntryNames, so an absent or unreadable directory looks to the caller like an empty
 * one.
 */
#include "data/NameList.h"

#include "data/DirectoryEntries.h"
#include "data/DiskNames.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> EntryNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names;
    const bool read = dir && ForEachEntry(*dir, [&](std::string_view native) {
                          names.push_back(NameFromDisk(native));
                          return true;
                      });
    if (!read) {
        return {}; // a listing that fails is empty, never half a listing
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string_view CutExtension(std::string_view name) {
    // Only the last dot counts: "12.05.2004.res" gives "12.05.2004", but a bare "12.05.2004" gives
    // "12.05".
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::vector<std::string> ListNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names = EntryNames(dir);
    // Cutting comes after sorting and merges nothing: "a.x" and "a.y" give "a" twice.
    for (auto& name : names) {
        name.resize(CutExtension(name).size());
    }
    return names;
}

std::vector<std::string> ListReferenceNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names;
    for (const auto& name : EntryNames(dir)) {
        const auto base = CutExtension(name);
        // The comparison is exact, so "A.GRO" is left out.
        if (base.size() != name.size() && std::string_view(name).substr(base.size()) == ".gro") {
            names.emplace_back(base);
        }
    }
    return names;
}
