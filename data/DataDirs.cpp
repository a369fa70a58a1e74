#include "data/DataDirs.h"

#include "data/ListedEntry.h"

#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char8_t kResultsDirName[] = u8"Результаты";
const char8_t kReferenceDirName[] = u8"Справочник";

// The kernel's name for the running executable reads "<path> (deleted)" once the file was replaced or
// removed; the name counts only while it still leads to the very file that runs.
std::optional<fs::path> RunningExecutableDir() {
    std::error_code error;
    const fs::path named = fs::read_symlink("/proc/self/exe", error);
    if (error || !named.is_absolute()) {
        return std::nullopt;
    }
    struct stat running {};
    struct stat found {};
    if (::stat("/proc/self/exe", &running) != 0 || ::stat(named.c_str(), &found) != 0 ||
        running.st_dev != found.st_dev || running.st_ino != found.st_ino) {
        return std::nullopt;
    }
    const fs::path real = fs::canonical(named, error);
    if (error) {
        return std::nullopt;
    }
    return real.parent_path();
}

// The one entry of `dir` that lists as `name`, or, given an extension, as `name` and the extension in any case.
std::optional<fs::path> Child(const std::optional<fs::path>& dir, std::string_view name,
                              std::optional<std::string_view> extensionInAnyCase = std::nullopt) {
    if (!dir) {
        return std::nullopt;
    }
    const auto entry =
        extensionInAnyCase ? FindListedEntry(*dir, name, *extensionInAnyCase) : FindListedEntry(*dir, name);
    if (!entry) {
        return std::nullopt;
    }
    return *dir / *entry;
}

std::optional<fs::path> Below(const std::optional<fs::path>& appDir, const char8_t* name) {
    if (!appDir) {
        return std::nullopt;
    }
    return *appDir / name;
}

} // namespace

DataDirs DataDirs::BesideExecutable() {
    return DataDirs(RunningExecutableDir());
}

DataDirs DataDirs::At(fs::path appDir) {
    if (!appDir.is_absolute()) {
        return DataDirs(std::nullopt);
    }
    return DataDirs(std::move(appDir));
}

std::optional<fs::path> DataDirs::ResultsDir() const {
    return Below(appDir_, kResultsDirName);
}

std::optional<fs::path> DataDirs::ReferenceDir() const {
    return Below(appDir_, kReferenceDirName);
}

std::optional<fs::path> DataDirs::GroupDir(std::string_view group) const {
    return Child(ResultsDir(), group);
}

std::optional<fs::path> DataDirs::SubjectDir(std::string_view group, std::string_view subject) const {
    return Child(GroupDir(group), subject);
}

std::optional<fs::path> DataDirs::ResultFile(std::string_view group, std::string_view subject,
                                             std::string_view date) const {
    // Testing software of the platform the files come from may write the extension in capitals.
    return Child(SubjectDir(group, subject), date, ".res");
}

std::optional<fs::path> DataDirs::ReferenceFile(std::string_view group) const {
    return Child(ReferenceDir(), std::string(group) + ".gro");
}
