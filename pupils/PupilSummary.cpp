#include "pupils/PupilSummary.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

std::vector<PupilSummary> SummarizePupils(const ArchiveState& archive) {
    std::vector<PupilSummary> all(archive.people.size());
    // Groups by number, so that the look at every record compares numbers: a person's group changes rarely.
    std::unordered_map<std::string_view, int> groupNumbers;
    std::vector<int> lastGroup(archive.people.size(), -1);
    for (const ArchiveSubject& subject : archive.subjects) {
        const int group = groupNumbers.try_emplace(subject.group, static_cast<int>(groupNumbers.size())).first->second;
        for (const ArchiveTest& test : subject.tests) {
            for (const PersonRecords& seen : test.people) {
                const auto person = static_cast<std::size_t>(seen.person);
                PupilSummary& summary = all[person];
                ++summary.tests;
                if (lastGroup[person] != group) {
                    lastGroup[person] = group;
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
