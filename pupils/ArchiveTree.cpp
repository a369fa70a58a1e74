/*
 * Turns the results tree into sorted lists without duplicates, of subject directories and of the
 * tests within one. Both cut the extension off each entry's name and then look the entry up again
 * by that name. They part where the lookup fails: a directory name is dropped, while a test name
 * stays with an empty file name. Groups are listed in parallel and joined in their sorted order.
 */
#include "pupils/ArchiveTree.h"

#include "data/ListedEntries.h"
#include "data/NameList.h"
#include "pupils/ParallelFor.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Each name the directory lists under, without its extension, once, with the entry it finds again.
struct Listed {
    std::string name;
    std::string entry;
};

std::vector<Listed> ListedDirs(const fs::path& dir) {
    const ListedEntries entries(dir);
    std::vector<Listed> listed;
    for (const std::string& full : entries.Names()) {
        const std::string name(CutExtension(full));
        // As DataDirs finds a listed name's directory: the one entry that lists as exactly that text.
        if (const auto entry = entries.Find(name)) {
            listed.push_back({name, *entry});
        }
    }
    // Sorting must come first, as std::unique removes only neighbours. Entries that differ just in
    // extension share a name and were looked up by it alike, so it does not matter which of them
    // remains.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    listed.erase(
        std::unique(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name == b.name; }),
        listed.end());
    return listed;
}

} // namespace

std::vector<SubjectDir> ListSubjectDirs(const DataDirs& dirs, int threads) {
    const auto results = dirs.ResultsDir();
    if (!results) {
        return {};
    }
    const std::vector<Listed> groups = ListedDirs(*results);
    // A slot for each group keeps the result independent of which thread finishes first.
    std::vector<std::vector<SubjectDir>> perGroup(groups.size());
    ParallelFor(static_cast<int>(groups.size()), threads, [&](int index, int) {
        const Listed& group = groups[static_cast<std::size_t>(index)];
        const fs::path groupPath = *results / group.entry;
        for (const Listed& subject : ListedDirs(groupPath)) {
            // The paths are built from the entries and not from the names, which have lost their
            // extensions.
            perGroup[static_cast<std::size_t>(index)].push_back(
                {group.name, subject.name, group.entry + '/' + subject.entry, groupPath / subject.entry});
        }
    });
    std::vector<SubjectDir> subjects;
    // Groups are sorted, and so are the subjects within each, so joining them in turn needs no
    // further sort.
    for (auto& group : perGroup) {
        std::move(group.begin(), group.end(), std::back_inserter(subjects));
    }
    return subjects;
}

std::vector<TestEntry> ListTests(const fs::path& subjectDir) {
    const ListedEntries entries(subjectDir);
    std::vector<TestEntry> tests;
    for (const std::string& full : entries.Names()) {
        tests.push_back({std::string(CutExtension(full)), {}});
    }
    std::sort(tests.begin(), tests.end(), [](const TestEntry& a, const TestEntry& b) { return a.date < b.date; });
    tests.erase(std::unique(tests.begin(), tests.end(),
                            [](const TestEntry& a, const TestEntry& b) { return a.date == b.date; }),
                tests.end());
    // Looked up once duplicates are gone, so once per name. With "x.res" and "x.bak" on disk the
    // single test "x" gets "x.res"; with "x.bak" alone it stays without a file.
    for (TestEntry& test : tests) {
        test.fileName = entries.Find(test.date, ".res").value_or(std::string());
    }
    return tests;
}
