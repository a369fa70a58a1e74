#pragma once

#include <filesystem>

// Makes reading one directory fail part way, as a failing disk or a file server that drops the connection
// does; root never meets that on a local file system. The test executable is linked with
// -Wl,--wrap=readdir,--wrap=closedir, so the program's own directory reads pass through here (those of Qt and
// of the standard library do not).
namespace readdir_fault {

// While it exists, every reading of `dir` fails with EIO once `entries` entries ("." and ".." among them) of
// that reading have been given.
class FailingReads {
public:
    FailingReads(const std::filesystem::path& dir, int entries);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // How many readings failed.
    int Failures() const;
};

} // namespace readdir_fault
