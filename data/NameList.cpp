#include "data/NameList.h"

#include "data/DiskNames.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Read with readdir itself: a directory of thousands of entries is listed each time the user enters a
// list, and building a std::filesystem::path per entry would cost more than reading the directory.
std::vector<std::string> EntryNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names;
    if (!dir) {
        return names;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir->c_str()), &::closedir);
    if (!stream) {
        return names;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (entry == nullptr) {
            break;
        }
        const std::string_view native = entry->d_name;
        if (native != "." && native != "..") {
            names.push_back(NameFromDisk(native));
        }
    }
    if (errno != 0) {
        return {}; // a listing that fails is empty, never half a listing
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string_view CutExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::vector<std::string> ListNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names = EntryNames(dir);
    for (auto& name : names) {
        name.resize(CutExtension(name).size());
    }
    return names;
}

std::vector<std::string> ListReferenceNames(const std::optional<fs::path>& dir) {
    std::vector<std::string> names;
    for (const auto& name : EntryNames(dir)) {
        const auto base = CutExtension(name);
        if (base.size() != name.size() && std::string_view(name).substr(base.size()) == ".gro") {
            names.emplace_back(base);
        }
    }
    return names;
}
