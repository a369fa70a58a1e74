#pragma once

#include "pupils/FileSignature.h"
#include "pupils/PupilName.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How far a test's file was read.
enum class TestRead : std::uint8_t { Whole, Partly, NotOpened };

// How many records of one person a test holds.
struct PersonRecords {
    int person = 0; // into ArchiveState::people
    int records = 0;

    bool operator==(const PersonRecords&) const = default;
};

// One test as the subject's date list offers it, with what its file held when it was read.
struct ArchiveTest {
    std::string date;                       // the name the date list shows (Windows-1251)
    std::string fileName;                   // the entry on disk; empty when the name finds none
    std::optional<FileSignature> signature; // taken just before the file was read
    bool settled = false;                   // the signature alone tells next time whether the file changed
    TestRead read = TestRead::NotOpened;
    std::string failure; // for a file read partly: the read error's text
    int records = 0;
    std::vector<PersonRecords> people; // each person once, in order of first record

    bool operator==(const ArchiveTest&) const = default;
};

// One subject directory of one group, as the lists offer them.
struct ArchiveSubject {
    std::string group;              // Windows-1251, as the group list shows it
    std::string subject;            // as the subject list shows it
    std::string dir;                // its path below the results directory, as on disk: group entry '/' subject entry
    std::vector<ArchiveTest> tests; // in byte order of their names

    bool operator==(const ArchiveSubject&) const = default;
};

// What every test of the archive held: the people by index, each subject's tests naming them.
struct ArchiveState {
    std::vector<PupilName> people;        // may hold people no test names any more
    std::vector<ArchiveSubject> subjects; // in byte order of group, then subject
};
