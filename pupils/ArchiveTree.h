#pragma once

#include "data/DataDirs.h"

#include <filesystem>
#include <string>
#include <vector>

// A subject directory as the lists reach it: the group list's name, the subject list's name, and the directory
// both lead to.
struct SubjectDir {
    std::string group;   // Windows-1251
    std::string subject; // Windows-1251
    std::string dir;     // below the results directory, as on disk: group entry '/' subject entry
    std::filesystem::path path;
};

// Every subject of every group, as the report window's lists offer them and would open them: a name that finds
// no directory (a group "10.А" listed as "10") offers nothing. In byte order of group, then subject.
std::vector<SubjectDir> ListSubjectDirs(const DataDirs& dirs, int threads);

// One test of a subject: the name the date list shows and the file loading it opens.
struct TestEntry {
    std::string date;
    std::string fileName; // on disk; empty when the name finds no file
};

// The subject's tests as loading a date finds them: every name of the date list once, in byte order, each with
// the entry its name and ".res" (in any case) find. A directory that cannot be read holds none.
std::vector<TestEntry> ListTests(const std::filesystem::path& subjectDir);
