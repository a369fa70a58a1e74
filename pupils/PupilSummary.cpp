/*
 * Turns the archive's subjects, tests and person records into one summary per person. Subjects are
 * split into contiguous runs, each counted into a block of its own, and the blocks are merged
 * afterwards in one loop over the people. Groups travel as small numbers while counting and become
 * names again only at the merge. Person numbers are indexes into `archive.people`, which lets the
 * blocks be added up position by position.
 */
#include "pupils/PupilSummary.h"

#include "pupils/ParallelFor.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// What one thread counted over a run of subjects: per person, their tests and their groups by number.
struct Counted {
    std::vector<int> tests;
    std::vector<std::vector<int>> groups;
};

} // namespace

std::vector<PupilSummary> SummarizePupils(const ArchiveState& archive) {
    // Groups by number, so that the look at every record compares numbers: a person's group changes rarely.
    std::unordered_map<std::string_view, int> numberOfGroup;
    // Points at the strings inside `archive.subjects`, so the archive must stay unchanged until
    // the names are copied out below.
    std::vector<const std::string*> groupOfNumber;
    std::vector<int> groupOfSubject;
    for (const ArchiveSubject& subject : archive.subjects) {
        const auto [at, added] = numberOfGroup.try_emplace(subject.group, static_cast<int>(groupOfNumber.size()));
        if (added) {
            groupOfNumber.push_back(&subject.group);
        }
        groupOfSubject.push_back(at->second);
    }
    const std::size_t people = archive.people.size();
    const int subjects = static_cast<int>(archive.subjects.size());
    // Each thread takes one run of subjects, so that a person's group repeats mostly right after itself.
    const int threads = std::max(1, std::min(ArchiveThreads(), subjects));
    std::vector<Counted> counted(static_cast<std::size_t>(threads));
    // A part writes only to its own element of `counted`, which was sized beforehand, so the
    // counting needs no lock.
    ParallelFor(threads, threads, [&](int part, int) {
        Counted& mine = counted[static_cast<std::size_t>(part)];
        mine.tests.assign(people, 0);
        mine.groups.resize(people);
        std::vector<int> lastGroup(people, -1);
        // With 10 subjects and 4 threads the runs are 0–1, 2–4, 5–6 and 7–9: a run ends where the
        // next begins, so no subject is skipped or counted twice.
        for (int index = subjects * part / threads; index < subjects * (part + 1) / threads; ++index) {
            const int group = groupOfSubject[static_cast<std::size_t>(index)];
            for (const ArchiveTest& test : archive.subjects[static_cast<std::size_t>(index)].tests) {
                for (const PersonRecords& seen : test.people) {
                    const auto person = static_cast<std::size_t>(seen.person);
                    ++mine.tests[person];
                    if (lastGroup[person] != group) {
                        lastGroup[person] = group;
                        std::vector<int>& groups = mine.groups[person];
                        if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
                            groups.push_back(group);
                        }
                    }
                }
            }
        }
    });
    std::vector<PupilSummary> found;
    for (std::size_t person = 0; person < people; ++person) {
        PupilSummary summary;
        std::vector<int> groups;
        for (const Counted& part : counted) {
            summary.tests += part.tests[person];
            groups.insert(groups.end(), part.groups[person].begin(), part.groups[person].end());
        }
        if (summary.tests == 0) {
            continue;
        }
        // The same group may come from several parts, when a border between runs cuts through its
        // subjects; `unique` drops only neighbours and so needs the sort.
        std::sort(groups.begin(), groups.end());
        groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
        for (const int group : groups) {
            summary.groups.push_back(*groupOfNumber[static_cast<std::size_t>(group)]);
        }
        // Numbers follow first appearance in the archive, so the names need a sort of their own.
        std::sort(summary.groups.begin(), summary.groups.end());
        summary.name = archive.people[person];
        found.push_back(std::move(summary));
    }
    std::sort(found.begin(), found.end(), [](const PupilSummary& a, const PupilSummary& b) { return a.name < b.name; });
    return found;
}
