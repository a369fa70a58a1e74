#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The directory that holds the running executable, from its real path; never the working directory.
std::filesystem::path ExecutableDir();

// Builds every path into the two data directories. Names are Windows-1251; each one becomes exactly one
// path component, and a name that cannot (see NameToDisk) gives no path, like a missing entry.
class DataDirs {
public:
    // AppDir is worked out afresh for every path, from the executable's location.
    static DataDirs BesideExecutable();
    // A fixed AppDir, so that tests can point the real forms at a fixture tree.
    static DataDirs At(std::filesystem::path appDir);

    std::filesystem::path AppDir() const;
    std::filesystem::path ResultsDir() const;
    std::filesystem::path ReferenceDir() const;

    std::optional<std::filesystem::path> GroupDir(std::string_view group) const;
    std::optional<std::filesystem::path> SubjectDir(std::string_view group, std::string_view subject) const;
    std::optional<std::filesystem::path> ResultFile(std::string_view group, std::string_view subject,
                                                    std::string_view date) const;
    std::optional<std::filesystem::path> ReferenceFile(std::string_view group) const;

private:
    explicit DataDirs(std::optional<std::filesystem::path> fixedAppDir) : fixedAppDir_(std::move(fixedAppDir)) {}

    std::optional<std::filesystem::path> fixedAppDir_;
};
