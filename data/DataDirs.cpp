#include "data/DataDirs.h"

#include "data/DiskNames.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

const char8_t kResultsDirName[] = u8"Результаты";
const char8_t kReferenceDirName[] = u8"Справочник";

std::optional<fs::path> Child(std::optional<fs::path> dir, std::string_view name) {
    if (!dir) {
        return std::nullopt;
    }
    const auto component = NameToDisk(name);
    if (!component) {
        return std::nullopt;
    }
    return *dir / *component;
}

} // namespace

fs::path ExecutableDir() {
    std::error_code error;
    const fs::path exe = fs::canonical("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

DataDirs DataDirs::BesideExecutable() {
    return DataDirs(std::nullopt);
}

DataDirs DataDirs::At(fs::path appDir) {
    return DataDirs(std::move(appDir));
}

fs::path DataDirs::AppDir() const {
    return fixedAppDir_ ? *fixedAppDir_ : ExecutableDir();
}

fs::path DataDirs::ResultsDir() const {
    return AppDir() / kResultsDirName;
}

fs::path DataDirs::ReferenceDir() const {
    return AppDir() / kReferenceDirName;
}

std::optional<fs::path> DataDirs::GroupDir(std::string_view group) const {
    return Child(ResultsDir(), group);
}

std::optional<fs::path> DataDirs::SubjectDir(std::string_view group, std::string_view subject) const {
    return Child(GroupDir(group), subject);
}

std::optional<fs::path> DataDirs::ResultFile(std::string_view group, std::string_view subject,
                                             std::string_view date) const {
    return Child(SubjectDir(group, subject), std::string(date) + ".res");
}

std::optional<fs::path> DataDirs::ReferenceFile(std::string_view group) const {
    return Child(ReferenceDir(), std::string(group) + ".gro");
}
