#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A name without its last extension: "12.05.2004.res" -> "12.05.2004", "10.А" -> "10", ".gro" -> "".
std::string_view CutExtension(std::string_view name);

// Every entry of the directory but "." and "..", files and directories alike, hidden ones included,
// in byte order of their full names, each without its extension. A directory that is missing,
// unreadable or not given lists nothing.
std::vector<std::string> ListNames(const std::optional<std::filesystem::path>& dir);

// Only the entries whose extension is exactly ".gro", without it.
std::vector<std::string> ListReferenceNames(const std::optional<std::filesystem::path>& dir);

// Appends a directory's listing to a drop-down list; the caller empties the list first.
template <class List> void FillNameList(const std::optional<std::filesystem::path>& dir, List& list) {
    list.AddItems(ListNames(dir));
}
