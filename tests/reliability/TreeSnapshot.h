#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Everything beneath `root`, one sorted line per entry: its path, kind, permissions and, for a link its
// target, for a file its size and a hash of its bytes. Links are never followed and nothing but regular
// files is opened, so a FIFO or a device in the tree is safe to take.
std::vector<std::string> TreeSnapshot(const std::filesystem::path& root);

// The snapshot without the entries at or beneath `gone` (relative to the snapshot's root).
std::vector<std::string> WithoutEntry(std::vector<std::string> snapshot, const std::string& gone);
