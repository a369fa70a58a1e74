/*
 * Turns a directory tree into lines of text that tests can compare as a whole, and takes chosen
 * entries out of such a list.
 */
#include "tests/admin/TreeListing.h"

#include <algorithm>

namespace fs = std::filesystem;

std::vector<std::string> TreeListing(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string line = fs::relative(entry.path(), root).string();
        // Asked first because is_directory() follows links: a link to a folder would otherwise be
        // listed as a folder.
        if (entry.is_symlink()) {
            line.append(" -> ").append(fs::read_symlink(entry.path()).string());
        } else if (entry.is_directory()) {
            line += "/";
        } else {
            line.append(" ").append(std::to_string(entry.file_size()));
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Without(std::vector<std::string> listing, const std::string& gone) {
    std::erase_if(listing, [&](const std::string& line) {
        // The name must end where the prefix does: "a/5" drops "a/5/", "a/5/x 3" and "a/5 12", but
        // keeps "a/56/".
        return line.starts_with(gone) &&
               (line.size() == gone.size() || line[gone.size()] == '/' || line[gone.size()] == ' ');
    });
    return listing;
}
