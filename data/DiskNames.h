#pragma once

#include <optional>
#include <string>
#include <string_view>

// Names on disk are UTF-8; the program's names are Windows-1251.

// The name in its composed form (NFC). Every character Windows-1251 lacks, and every byte that is not
// valid UTF-8, becomes 0x98.
std::string NameFromDisk(std::string_view native);

// The composed on-disk form of one path component, or nothing when the name cannot stand for exactly one
// entry of a directory: empty, "." or "..", or holding a separator, a NUL or an unmappable byte.
std::optional<std::string> NameToDisk(std::string_view name);
