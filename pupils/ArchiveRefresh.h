#pragma once

#include "data/DataDirs.h"
#include "pupils/ArchiveState.h"

#include <vector>

// The archive as the files hold it now, from what they held before: every directory is listed afresh and every
// file's signature taken; a file is read again unless its signature is the one it was read under and settled.
struct Refreshed {
    ArchiveState state;
    std::vector<bool> changed; // per subject of the state: it differs from before, or is new
    int filesRead = 0;
};
Refreshed RefreshArchive(const DataDirs& dirs, const ArchiveState& before, int threads);
