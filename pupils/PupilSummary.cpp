#include "pupils/PupilSummary.h"

#include <algorithm>

std::vector<PupilSummary> SummarizePupils(const ArchiveState& archive) {
    std::vector<PupilSummary> all(archive.people.size());
    std::vector<const std::string*> lastGroup(archive.people.size(), nullptr);
    for (const ArchiveSubject& subject : archive.subjects) {
        for (const ArchiveTest& test : subject.tests) {
            for (const PersonRecords& seen : test.people) {
                const auto person = static_cast<std::size_t>(seen.person);
                PupilSummary& summary = all[person];
                ++summary.tests;
                // Subjects come group by group, so a person's group repeats mostly right after itself.
                if (lastGroup[person] == nullptr || *lastGroup[person] != subject.group) {
                    lastGroup[person] = &subject.group;
                    if (std::find(summary.groups.begin(), summary.groups.end(), subject.group) ==
                        summary.groups.end()) {
                        summary.groups.push_back(subject.group);
                    }
                }
            }
        }
    }
    std::vector<PupilSummary> found;
    for (std::size_t person = 0; person < all.size(); ++person) {
        if (all[person].tests > 0) {
            all[person].name = archive.people[person];
            std::sort(all[person].groups.begin(), all[person].groups.end());
            found.push_back(std::move(all[person]));
        }
    }
    std::sort(found.begin(), found.end(), [](const PupilSummary& a, const PupilSummary& b) { return a.name < b.name; });
    return found;
}
