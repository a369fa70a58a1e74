#include "data/ListedEntries.h"

#include "data/DirectoryEntries.h"
#include "data/DiskNames.h"

#include <algorithm>

namespace {

// The name with the ASCII letters of its last extension in lower case: the names that list as one stem and
// one extension in any case of its letters have one such form.
std::string WithLowerLastExtension(std::string name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        return name;
    }
    for (std::size_t i = dot; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z') {
            name[i] = static_cast<char>(name[i] - 'A' + 'a');
        }
    }
    return name;
}

// Adds an entry under `key`; a second entry under the same key leaves it standing for none.
void Add(std::unordered_map<std::string, std::optional<std::string>>& map, std::string key, std::string_view native) {
    const auto [at, added] = map.try_emplace(std::move(key), std::string(native));
    if (!added) {
        at->second.reset();
    }
}

} // namespace

ListedEntries::ListedEntries(const std::optional<std::filesystem::path>& dir) {
    if (!dir) {
        return;
    }
    const bool read = ForEachEntry(*dir, [&](std::string_view native) {
        std::string listed = NameFromDisk(native);
        Add(byFoldedExtension_, WithLowerLastExtension(listed), native);
        Add(byListedName_, std::move(listed), native);
        return true;
    });
    if (!read) {
        byListedName_.clear(); // a listing that fails finds nothing, never half of it
        byFoldedExtension_.clear();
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

std::optional<std::string> ListedEntries::Find(std::string_view stem, std::string_view extension) const {
    const std::string name = std::string(stem) + std::string(extension);
    if (!NameToDisk(name)) {
        return std::nullopt;
    }
    const auto at = byFoldedExtension_.find(WithLowerLastExtension(name));
    return at == byFoldedExtension_.end() ? std::nullopt : at->second;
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
