#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A directory read once for finding many of its entries by the names they list under (before any extension
// is cut), by the rule FindListedEntry follows for one name: nothing for a name that cannot stand for one
// entry, that no entry lists as, or that more than one does. A directory that cannot be read holds nothing.
class ListedEntries {
public:
    explicit ListedEntries(const std::optional<std::filesystem::path>& dir);

    // The entry's name on disk.
    std::optional<std::string> Find(std::string_view name) const;
    // The entry's name on disk for `stem` followed by `extension` (a last extension: "." and ASCII letters) in
    // any case of its letters, by the rule of FindListedEntry for a stem and an extension.
    std::optional<std::string> Find(std::string_view stem, std::string_view extension) const;
    // Every name the entries list under, in byte order, each once (two spellings of one name give it once).
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, std::optional<std::string>> byListedName_; // nothing: more than one
    // The same, keyed by the listed name with its last extension's letters in lower case.
    std::unordered_map<std::string, std::optional<std::string>> byFoldedExtension_;
};
