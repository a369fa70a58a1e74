#include "data/DiskNames.h"

#include "testkit/Fixture.h"

#include <gtest/gtest.h>

using testkit::Cp;

TEST(DiskNames, Utf8NamesMapToWindows1251AndBack) {
    for (const char* name : {"5А", "10Б", "Физика", "Ёлкин ёжик", "12.05.2004.res", "a\\b", " .x"}) {
        const std::string cp = NameFromDisk(name);
        EXPECT_EQ(cp, Cp(name));
        EXPECT_EQ(NameToDisk(cp), std::string(name));
    }
}

TEST(DiskNames, UnmappableAndMalformedNamesNeverNameAnEntry) {
    struct Case {
        const char* disk;
        const char* cp1251;
    };
    const Case cases[] = {
        {"中文", "\x98\x98"},
        {"a\xFF"
         "b",
         "a\x98"
         "b"},              // not UTF-8
        {"\xD0", "\x98"},   // truncated sequence
        {"a\x80", "a\x98"}, // a lone continuation byte after ASCII
        {"\x80", "\x98"},
        {"\u0306", "\x98"},       // a combining mark with no letter to join
        {"x\xC3\xA9", "x\x98"},   // é is not in the code page
        {"\xEF\xBF\xBD", "\x98"}, // a real U+FFFD on disk
        {"\xEF\xBB\xBF"
         "5А",
         "\x98"
         "5\xC0"}, // a leading U+FEFF, which a decoder may take for a byte order mark and drop
    };
    for (const auto& c : cases) {
        const std::string cp = NameFromDisk(c.disk);
        EXPECT_EQ(cp, c.cp1251) << c.disk;
        EXPECT_EQ(NameToDisk(cp), std::nullopt) << c.disk;
    }
}

TEST(DiskNames, NamesThatAreNoSingleComponentAreRefused) {
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                    std::string("/"), std::string("a\0b", 3)}) {
        EXPECT_EQ(NameToDisk(name), std::nullopt) << name;
    }
    EXPECT_EQ(NameToDisk("..."), std::string("..."));
    EXPECT_EQ(NameToDisk(".gro"), std::string(".gro"));
}

TEST(DiskNames, DecomposedNamesListAsTheirComposedLetters) {
    const std::pair<const char*, std::string> cases[] = {
        {"11И\u0306", Cp("11Й")},
        {"Русскии\u0306 язык", Cp("Русский язык")},
        {"Е\u0308лкин е\u0308жик", Cp("Ёлкин ёжик")},
        {"\u0413\u0301", Cp("\u0403")}, // Ѓ
        {"e\u0301", "\x98"},            // é is not in the code page, either way it is written
    };
    for (const auto& [disk, shown] : cases) {
        EXPECT_EQ(NameFromDisk(disk), shown) << disk;
    }
}
