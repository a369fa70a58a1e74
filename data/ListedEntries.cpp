#include "data/ListedEntries.h"

#include "data/DirectoryEntries.h"
#include "data/DiskNames.h"

#include <algorithm>

ListedEntries::ListedEntries(const std::optional<std::filesystem::path>& dir) {
    if (!dir) {
        return;
    }
    const bool read = ForEachEntry(*dir, [&](std::string_view native) {
        const auto [at, added] = byListedName_.try_emplace(NameFromDisk(native), std::string(native));
        if (!added) {
            at->second.reset();
        }
        return true;
    });
    if (!read) {
        byListedName_.clear(); // a listing that fails finds nothing, never half of it
    }
}

std::optional<std::string> ListedEntries::Find(std::string_view name) const {
    // A name that no path component can carry (a separator, ".", an unmappable byte) finds nothing.
    if (!NameToDisk(name)) {
        return std::nullopt;
    }
    const auto at = byListedName_.find(std::string(name));
    return at == byListedName_.end() ? std::nullopt : at->second;
}

std::vector<std::string> ListedEntries::Names() const {
    std::vector<std::string> names;
    names.reserve(byListedName_.size());
    for (const auto& [name, entry] : byListedName_) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
