#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Everything beneath `root`, sorted: directories end in "/", links show their target and are never
// followed, files show their size.
std::vector<std::string> TreeListing(const std::filesystem::path& root);

// The listing without the entries at or beneath `gone` (relative to the listing's root).
std::vector<std::string> Without(std::vector<std::string> listing, const std::string& gone);
