#pragma once

#include <filesystem>

// Removes a directory with everything beneath it: entries in name order, subdirectories emptied where
// they are met, every other entry unlinked. Stops at the first entry that cannot be removed and leaves
// the rest in place; a read-only entry (see IsReadOnly) and a mount point count as such, and a mount point
// is never entered. True only when this call removed `dir`. A symbolic link is removed as a link and never
// followed, also when `dir` itself is one. Any depth is walked with a few descriptors and no recursion. The
// process's current directory is never changed.
bool DeleteDir(const std::filesystem::path& dir);

// For a program that is ending: a removal in progress stops before its next step (it fails, and what it removed
// stays removed), and every one to come fails at once. Never undone. Safe to call from a signal handler.
void StopDeletions();

// True while a removal is at work, until it has stopped.
bool DeletionInProgress();
