#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The on-disk name of the one entry of `dir` whose name, as the listing shows it (NameFromDisk, before any
// extension is cut), equals `name` byte for byte. Nothing when the name cannot stand for one entry (see
// NameToDisk), when the directory cannot be read, or when no entry or more than one lists as `name`: two
// spellings of one name on disk, composed and decomposed, must never let the text reach the wrong one.
std::optional<std::string> FindListedEntry(const std::filesystem::path& dir, std::string_view name);

// The same for an entry that lists as `stem` followed by `extension` (ASCII) in any case of its letters, as
// the platform the files come from finds them: older testing software writes "12.05.2004.RES". The stem is
// matched exactly; two entries that differ in the case of the extension stand for neither.
std::optional<std::string> FindListedEntry(const std::filesystem::path& dir, std::string_view stem,
                                           std::string_view extension);
