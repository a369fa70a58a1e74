#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"
#include "pupils/ArchiveTree.h"

#include <vector>

// The archive as the files hold it now, from what they held before: every directory is listed afresh and every
// file's signature taken; a file is read again unless its signature is the one it was read under and settled.
struct Refreshed {
    ArchiveState state;
    std::vector<bool> changed; // per subject of the state: it differs from before, or is new
    int filesRead = 0;
};
Refreshed RefreshArchive(const DataDirs& dirs, const ArchiveState& before, int threads);

// A subject directory as listed, each test with its file's signature taken just after by the same thread.
struct ListedSubject {
    SubjectDir dir;
    std::vector<TestEntry> tests;
    std::vector<std::optional<FileSignature>> signatures; // per test; nothing for no regular file
};
// Every subject directory listed and every file's signature taken: all that needs nothing of before.
std::vector<ListedSubject> ListArchive(const DataDirs& dirs, int threads);
// The archive from such a listing: a file is read again unless the signature listed is the one it was read
// under and settled.
Refreshed RefreshArchive(const std::vector<ListedSubject>& listed, const ArchiveState& before, int threads);
// The same, the people of the tests kept being moved out of `before`, which is left without them.
Refreshed RefreshArchive(const std::vector<ListedSubject>& listed, ArchiveState&& before, int threads);
