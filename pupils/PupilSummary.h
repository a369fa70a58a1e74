#pragma once

#include "pupils/ArchiveState.h"

#include <string>
#include <vector>

// A person as the search lists them: the groups they appear in and the number of tests they took.
struct PupilSummary {
    PupilName name;
    std::vector<std::string> groups; // Windows-1251, in byte order
    int tests = 0;                   // tests with at least one record of theirs
};

// Everyone with at least one record in the archive, in byte order of surname, first name, patronymic.
std::vector<PupilSummary> SummarizePupils(const ArchiveState& archive);
