#include "data/ListedEntries.h"

#include "data/DiskNames.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

ListedEntries::ListedEntries(const std::optional<std::filesystem::path>& dir) {
    if (!dir) {
        return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir->c_str()), &::closedir);
    if (!stream) {
        return;
    }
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
        const auto [at, added] = byListedName_.try_emplace(NameFromDisk(native), std::string(native));
        if (!added) {
            at->second.reset();
        }
    }
    if (errno != 0) {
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
