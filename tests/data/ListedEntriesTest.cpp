/*
 * Puts the same names to an index made from one reading of a directory and to a lookup made for
 * one name at a time, and requires equal answers. The folder is filled with names that are hard to
 * match: decomposed letters, invalid bytes and extensions in several cases. As both lookups could
 * be wrong alike, some answers are also spelled out.
 */
#include "data/ListedEntries.h"

#include "data/ListedEntry.h"
#include "data/NameList.h"
#include "testkit/Fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;

// Finding many names in one reading must find exactly what finding each alone finds.
TEST(ListedEntries, FindWhatFindingEachNameAloneFinds) {
    const testkit::TempDir dir;
    const std::vector<std::string> onDisk = {
        "12.05.2004.res", "1.09.2024.res",  "1.09.2024",
        "е\u0308лка.res",                 // decomposed only: found by its composed name
        "и\u0306од.res",  "йод.res",      // both spellings side by side: neither is found
        "notes.txt",      "\xff\xfe.res", // bytes that are no UTF-8 list as unmappable
        "Итог.res",       "13.05.2004.RES", "14.05.2004.res",
        "14.05.2004.Res", // the extension in capitals, and in two cases
    };
    for (const auto& name : onDisk) {
        testkit::TreeWriter::WriteBytes(dir.Path() / name, {});
    }
    // A directory counts as an entry like a file, so "x.res" must be found too.
    fs::create_directory(dir.Path() / "x.res");
    // Wanted names are in Windows-1251, as the program shows them, while the names on disk are
    // UTF-8.
    const std::vector<std::string> wanted = {
        "12.05.2004.res",
        "1.09.2024.res",
        "1.09.2024",
        Cp("ёлка.res"),
        Cp("йод.res"),
        "notes.txt",
        "notes",
        "\x98\x98.res",
        Cp("Итог.res"),
        Cp("итог.res"),
        "x.res",
        "x",
        "",
        ".",
        "..",
        "a/b",
        "missing.res",
    };
    const ListedEntries entries(dir.Path());
    for (const auto& name : wanted) {
        EXPECT_EQ(entries.Find(name), FindListedEntry(dir.Path(), name)) << name;
    }
    for (const auto& name : wanted) {
        // Only the last extension goes: "12.05.2004.res" gives "12.05.2004", but "1.09.2024" gives
        // "1.09", which has no .res entry.
        const std::string stem(CutExtension(name));
        EXPECT_EQ(entries.Find(stem, ".res"), FindListedEntry(dir.Path(), stem, ".res")) << stem << " .res";
    }
    for (const char* stem : {"13.05.2004", "14.05.2004"}) {
        EXPECT_EQ(entries.Find(stem, ".res"), FindListedEntry(dir.Path(), stem, ".res")) << stem << " .res";
    }
    EXPECT_EQ(entries.Find(Cp("ёлка.res")), std::optional<std::string>("е\u0308лка.res"));
    EXPECT_FALSE(entries.Find(Cp("йод.res")));
    EXPECT_EQ(entries.Find("13.05.2004", ".res"), std::optional<std::string>("13.05.2004.RES"));
    // Case is ignored only for an extension passed separately; a whole name must match exactly.
    EXPECT_FALSE(entries.Find("13.05.2004.res"));
    // Both .res and .Res fit here, so neither is chosen.
    EXPECT_FALSE(entries.Find("14.05.2004", ".res"));

    // The listing's names, each once, with their extensions.
    std::vector<std::string> listed = ListNames(dir.Path());
    std::vector<std::string> names;
    for (const auto& name : entries.Names()) {
        names.emplace_back(CutExtension(name));
    }
    // Different entries can shrink to one name, as the two 14.05.2004 files do.
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, listed);
}

TEST(ListedEntries, AMissingDirectoryFindsNothing) {
    const testkit::TempDir dir;
    // Neither a missing path nor no path at all may throw; both act as an empty listing.
    EXPECT_FALSE(ListedEntries(dir.Path() / "missing").Find("a"));
    EXPECT_FALSE(ListedEntries(std::nullopt).Find("a"));
}
