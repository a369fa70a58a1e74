/*
 * Brings an archive state up to date with the disk in three steps: a listing with signatures, a
 * pass that keeps or reads each test, and a merge of the people found. The first two run through
 * ParallelFor, where each index writes to slots of its own, sized beforehand. The merge runs in
 * the calling thread, since it fills one table of people that all subjects share. Listing needs
 * nothing of the former state, so a caller may do it ahead and pass the result in.
 */
#include "pupils/ArchiveRefresh.h"

#include "pupils/ArchiveTree.h"
#include "pupils/ParallelFor.h"
#include "pupils/PersonTable.h"
#include "pupils/TestReading.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace {

// Binary search, so the tests must be in byte order of date. The pointer returned leads into the
// subject's own vector and lasts until that vector is resized.
const ArchiveTest* TestNamed(const ArchiveSubject& subject, std::string_view date) {
    const auto at = std::lower_bound(subject.tests.begin(), subject.tests.end(), date,
                                     [](const ArchiveTest& test, std::string_view name) { return test.date < name; });
    // The search stops at the first date not less than the one asked for: with "a" and "c" stored,
    // "b" lands on "c", hence the test for equality.
    return at != subject.tests.end() && at->date == date ? &*at : nullptr;
}

// Whether what was read before still stands for the file as it is.
bool StillHolds(const ArchiveTest* before, const TestEntry& entry, const std::optional<FileSignature>& now) {
    // A test that was not opened last time, or whose name finds no file, is never kept and so goes
    // through ReadTest on each refresh. An unsettled signature is refused too, as it may be equal
    // although the file has changed.
    if (before == nullptr || !before->settled || before->read == TestRead::NotOpened || !before->signature ||
        before->fileName != entry.fileName || entry.fileName.empty()) {
        return false;
    }
    // No signature now, as when the directory could not be opened, counts as changed.
    return now && *now == *before->signature;
}

// Whether the subject differs from what it was, its tests not read afresh being those of the same names before:
// with as many tests, only those read afresh can differ from theirs of before (`previous`, nothing for none).
bool Differs(const ArchiveSubject& before, const ArchiveSubject& now, const std::vector<bool>& afresh,
             const std::vector<const ArchiveTest*>& previous) {
    // A test that vanished shows in the count, or else in a newcomer that took its place: {a, b}
    // turned into {a, c} has the same count, but c finds no previous test and is caught in the
    // loop.
    if (before.group != now.group || before.subject != now.subject || before.tests.size() != now.tests.size()) {
        return true;
    }
    for (std::size_t test = 0; test < now.tests.size(); ++test) {
        // The comparison includes the people's numbers, so both sides must number them by the same
        // table. Kept tests are skipped, which also matters because their former records may have
        // had the people moved out.
        if (afresh[test] && (previous[test] == nullptr || !(*previous[test] == now.tests[test]))) {
            return true;
        }
    }
    return false;
}

// With `takeFrom` (the very state `before` is), the tests kept are moved out of it rather than copied.
Refreshed Refresh(const std::vector<ListedSubject>& found, const ArchiveState& before, ArchiveState* takeFrom,
                  int threads);

} // namespace

std::vector<ListedSubject> ListArchive(const DataDirs& dirs, int threads) {
    std::vector<SubjectDir> found = ListSubjectDirs(dirs, threads);
    // Sized before the threads start, so that each writes to its own element without a lock and
    // the order of the directories is kept.
    std::vector<ListedSubject> listed(found.size());
    ParallelFor(static_cast<int>(found.size()), threads, [&](int index, int) {
        ListedSubject& subject = listed[static_cast<std::size_t>(index)];
        subject.dir = std::move(found[static_cast<std::size_t>(index)]);
        subject.tests = ListTests(subject.dir.path);
        // One slot per test even when the directory cannot be opened below: Refresh reads both
        // vectors by the same index.
        subject.signatures.resize(subject.tests.size());
        // The signatures are taken relative to this descriptor, so the directory's path is
        // resolved once and not for each file.
        const int dirFd = ::open(subject.dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The signatures stay empty here, which makes StillHolds refuse the subject's tests.
        if (dirFd < 0) {
            return;
        }
        for (std::size_t test = 0; test < subject.tests.size(); ++test) {
            const std::string& file = subject.tests[test].fileName;
            if (!file.empty()) {
                subject.signatures[test] = SignatureAt(dirFd, file.c_str());
            }
        }
        ::close(dirFd);
    });
    return listed;
}

Refreshed RefreshArchive(const DataDirs& dirs, const ArchiveState& before, int threads) {
    return RefreshArchive(ListArchive(dirs, threads), before, threads);
}

Refreshed RefreshArchive(const std::vector<ListedSubject>& found, const ArchiveState& before, int threads) {
    return Refresh(found, before, nullptr, threads);
}

// Inside the function `before` is an lvalue, so the same object goes in twice: once to be read and
// once to be emptied of people. The rest of it stays in place, because lookups go on using it.
Refreshed RefreshArchive(const std::vector<ListedSubject>& found, ArchiveState&& before, int threads) {
    return Refresh(found, before, &before, threads);
}

namespace {

Refreshed Refresh(const std::vector<ListedSubject>& found, const ArchiveState& before, ArchiveState* takeFrom,
                  int threads) {
    // The keys are views of the former subjects' own strings, so those must neither move nor
    // change while the map is in use.
    std::unordered_map<std::string_view, std::size_t> beforeByDir;
    for (std::size_t index = 0; index < before.subjects.size(); ++index) {
        beforeByDir.emplace(before.subjects[index].dir, index);
    }

    Refreshed result;
    result.state.subjects.resize(found.size());
    // Tests read afresh number their people in the table of the thread that read their subject until all are
    // done; those kept from before have the numbers of before.
    std::vector<std::vector<bool>> readAfresh(found.size());
    std::vector<std::vector<const ArchiveTest*>> previousOf(found.size());
    std::vector<int> readBy(found.size());
    // A table for each thread spares a lock around numbering; there is at least one even when the
    // thread count is zero or less.
    std::vector<PersonTable> threadPeople(static_cast<std::size_t>(std::max(1, threads)));
    std::atomic<int> filesRead{0};
    ParallelFor(static_cast<int>(found.size()), threads, [&](int index, int thread) {
        const ListedSubject& listed = found[static_cast<std::size_t>(index)];
        const SubjectDir& dir = listed.dir;
        ArchiveSubject& subject = result.state.subjects[static_cast<std::size_t>(index)];
        subject.group = dir.group;
        subject.subject = dir.subject;
        subject.dir = dir.dir;
        const auto was = beforeByDir.find(dir.dir);
        const ArchiveSubject* old = was == beforeByDir.end() ? nullptr : &before.subjects[was->second];
        // The same subject as `old`, but open to change; an index into one is therefore valid in
        // the other.
        ArchiveSubject* ours = old && takeFrom ? &takeFrom->subjects[was->second] : nullptr;
        // Each subject has a bit vector of its own, since neighbouring bits of a single
        // vector<bool> could not be written from different threads.
        std::vector<bool>& afresh = readAfresh[static_cast<std::size_t>(index)];
        std::vector<const ArchiveTest*>& previousTests = previousOf[static_cast<std::size_t>(index)];
        // One thread handles a whole subject, so one number tells whose table its fresh tests are
        // numbered by.
        readBy[static_cast<std::size_t>(index)] = thread;
        subject.tests.reserve(listed.tests.size());
        for (std::size_t at = 0; at < listed.tests.size(); ++at) {
            const TestEntry& entry = listed.tests[at];
            const ArchiveTest* previous = old ? TestNamed(*old, entry.date) : nullptr;
            previousTests.push_back(previous);
            if (StillHolds(previous, entry, listed.signatures[at])) {
                if (ours) {
                    // Only the people: the dates stay for finding the rest by.
                    ArchiveTest& taken = ours->tests[static_cast<std::size_t>(previous - old->tests.data())];
                    // Taken out first, so that the copy made on the next line carries an empty
                    // list instead of duplicating the people.
                    std::vector<PersonRecords> people = std::move(taken.people);
                    subject.tests.push_back(taken);
                    subject.tests.back().people = std::move(people);
                } else {
                    subject.tests.push_back(*previous);
                }
                afresh.push_back(false);
                continue;
            }
            ArchiveTest& test = subject.tests.emplace_back();
            test.date = entry.date;
            test.fileName = entry.fileName;
            // The people found get numbers of this thread's table, which mean nothing outside it
            // until the merge below.
            ReadTest(dir.path, test, threadPeople[static_cast<std::size_t>(thread)], listed.signatures[at]);
            afresh.push_back(true);
            ++filesRead;
        }
    });

    // Starts from the former people, so that the numbers in the kept tests remain right.
    PersonTable people(before.people);
    std::vector<std::vector<int>> toGlobal;
    for (const PersonTable& table : threadPeople) {
        std::vector<int>& map = toGlobal.emplace_back();
        for (const PupilName& name : table.People()) {
            // The position in `map` is the thread's number and the value is the final one: if a
            // thread's person 0 is person 7 of the common table, map[0] is 7.
            map.push_back(people.Find(name));
        }
    }
    for (std::size_t index = 0; index < result.state.subjects.size(); ++index) {
        ArchiveSubject& subject = result.state.subjects[index];
        for (std::size_t t = 0; t < subject.tests.size(); ++t) {
            // Kept tests already have final numbers; mapping them again would give their records
            // to other people.
            if (!readAfresh[index][t]) {
                continue;
            }
            const std::vector<int>& map = toGlobal[static_cast<std::size_t>(readBy[index])];
            for (PersonRecords& seen : subject.tests[t].people) {
                seen.person = map[static_cast<std::size_t>(seen.person)];
            }
        }
        // Must follow the renumbering above, since Differs compares people by number. A subject
        // not known before is changed without any comparison.
        const auto was = beforeByDir.find(subject.dir);
        result.changed.push_back(was == beforeByDir.end() ||
                                 Differs(before.subjects[was->second], subject, readAfresh[index], previousOf[index]));
    }
    result.state.people = people.TakePeople();
    result.filesRead = filesRead;
    return result;
}

} // namespace
