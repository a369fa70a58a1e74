#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Builds every path into the two data directories. Names are Windows-1251; each one stands for the one
// entry of its directory that lists under it (see FindListedEntry), and a name that stands for none, or
// for more than one, gives no path, like a missing entry. Without an application directory no path at
// all is built.
class DataDirs {
public:
    // The directory of the running executable's real path, found at this call and kept for the run: a
    // program replaced or removed on disk while it runs keeps using the directory it was started from, as
    // a running program's path never changes on the platform the program came from. Called once, before
    // any window exists. Where the executable cannot be found, there is no application directory.
    static DataDirs BesideExecutable();
    // A fixed application directory, for tests and for a data folder named on the command line. It must
    // be absolute: a relative one would depend on the working directory, so it gives no paths.
    static DataDirs At(std::filesystem::path appDir);

    const std::optional<std::filesystem::path>& AppDir() const { return appDir_; }
    std::optional<std::filesystem::path> ResultsDir() const;
    std::optional<std::filesystem::path> ReferenceDir() const;

    std::optional<std::filesystem::path> GroupDir(std::string_view group) const;
    std::optional<std::filesystem::path> SubjectDir(std::string_view group, std::string_view subject) const;
    // The test's file: `date` and ".res", the extension in any case.
    std::optional<std::filesystem::path> ResultFile(std::string_view group, std::string_view subject,
                                                    std::string_view date) const;
    std::optional<std::filesystem::path> ReferenceFile(std::string_view group) const;

private:
    explicit DataDirs(std::optional<std::filesystem::path> appDir) : appDir_(std::move(appDir)) {}

    std::optional<std::filesystem::path> appDir_;
};
