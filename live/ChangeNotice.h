#pragma once

#include <filesystem>

// Whether the kernel tells of changes to files in this directory as other programs make them: not where
// they are made on another machine (a network share, through the kernel's client or through FUSE), where
// only asking again shows them. Told by the file system's type (statfs); the nearest existing directory
// above answers for one that is missing.
bool KernelSeesChanges(const std::filesystem::path& directory);
