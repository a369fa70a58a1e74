#include "data/NameList.h"

#include "data/DataDirs.h"
#include "data/ListedEntries.h"
#include "testkit/Fixture.h"
#include "tests/data/ReaddirFault.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testkit::Cp;

namespace {

std::vector<std::string> Cps(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) {
        out.push_back(Cp(n));
    }
    return out;
}

void Touch(const fs::path& file) {
    testkit::TreeWriter::WriteBytes(file, {});
}

} // namespace

TEST(CutExtension, CutsTheLastExtensionOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"12.05.2004.res", "12.05.2004"},
        {"10.А", "10"},
        {"5А", "5А"},
        {".gro", ""},
        {"a.b.gro", "a.b"},
        {"..x", "."},
        {"...x", ".."},
        {"notes.txt", "notes"},
        {"trailing.", "trailing"},
        {"", ""},
    };
    for (const auto& [name, cut] : cases) {
        EXPECT_EQ(CutExtension(Cp(name)), Cp(cut)) << name;
    }
}

TEST(ListNames, ListsEveryEntryInByteOrderWithoutExtension) {
    testkit::TempDir tmp;
    const fs::path dir = tmp.Path() / "results";
    fs::create_directories(dir / "5А");
    fs::create_directories(dir / "10.А");
    fs::create_directories(dir / ".hidden");
    Touch(dir / "x.dat");
    Touch(dir / "5А.txt"); // a file and a directory of one base name both show
    Touch(dir / "абв");
    Touch(dir / "Ёлка");
    // Byte order of the full names: '.' < digits < Latin < Ё (0xA8) < А..я.
    EXPECT_EQ(ListNames(dir), Cps({"", "10", "5А", "5А", "x", "Ёлка", "абв"}));
}

TEST(ListNames, MissingOrEmptyOrUnnamedDirectoryListsNothing) {
    testkit::TempDir tmp;
    fs::create_directories(tmp.Path() / "empty");
    Touch(tmp.Path() / "file");
    EXPECT_TRUE(ListNames(tmp.Path() / "empty").empty());
    EXPECT_TRUE(ListNames(tmp.Path() / "missing").empty());
    EXPECT_TRUE(ListNames(tmp.Path() / "file").empty());
    EXPECT_TRUE(ListNames(std::nullopt).empty());
}

TEST(ListNames, UnreadableDirectoryListsNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every directory";
    }
    testkit::TempDir tmp;
    const fs::path dir = tmp.Path() / "locked";
    fs::create_directories(dir / "5А");
    fs::permissions(dir, fs::perms::none);
    EXPECT_TRUE(ListNames(dir).empty());
    fs::permissions(dir, fs::perms::owner_all);
}

// A directory whose reading fails part way, or at its very end, is never taken for a whole one: half a listing
// would offer half the tests, and a lookup in it could miss a second spelling of the name. Root reads every
// local directory in full, so the failure comes through the test's wrapper of readdir.
TEST(ListNames, AReadingThatFailsPartWayListsAndFindsNothing) {
    testkit::TempDir tmp;
    const fs::path results = tmp.Path() / "Результаты";
    const fs::path subject = results / "5А" / "Физика";
    const std::vector<std::string> dates = {"01.09.2004", "02.09.2004", "03.09.2004", "04.09.2004"};
    for (const auto& date : dates) {
        Touch(subject / (date + ".res"));
        Touch(tmp.Path() / "Справочник" / (date + ".gro"));
    }
    const DataDirs dirs = DataDirs::At(tmp.Path());
    struct Read {
        const char* what;
        fs::path dir;
        std::function<bool()> findsSomething;
    };
    const Read reads[] = {
        {"the dates", subject, [&] { return !ListNames(dirs.SubjectDir(Cp("5А"), Cp("Физика"))).empty(); }},
        {"the reference names", tmp.Path() / "Справочник",
         [&] { return !ListReferenceNames(tmp.Path() / "Справочник").empty(); }},
        {"a test's file", subject,
         [&] {
             return std::any_of(dates.begin(), dates.end(),
                                [&](const auto& date) { return dirs.ResultFile(Cp("5А"), Cp("Физика"), date); });
         }},
        {"tests read at once", subject,
         [&] {
             const ListedEntries entries(subject);
             return !entries.Names().empty() || entries.Find("01.09.2004", ".res");
         }},
    };
    const int whole = static_cast<int>(dates.size()) + 2; // with "." and ".."
    for (const auto& read : reads) {
        for (const int given : {3, whole}) {
            SCOPED_TRACE(std::string(read.what) + ", failing after " + std::to_string(given));
            ASSERT_TRUE(read.findsSomething());
            const readdir_fault::FailingReads failing(read.dir, given);
            EXPECT_FALSE(read.findsSomething());
            EXPECT_GT(failing.Failures(), 0);
        }
    }
}

TEST(ListNames, NamesOutsideTheCodePageShowAsTheUnmappableByte) {
    testkit::TempDir tmp;
    Touch(tmp.Path() / "中.res");
    Touch(tmp.Path() / "a\xFF.res");
    EXPECT_EQ(ListNames(tmp.Path()), (std::vector<std::string>{"a\x98", "\x98"}));
}

TEST(ListReferenceNames, OnlyExactGroExtension) {
    testkit::TempDir tmp;
    for (const char* name : {"5А.gro", "5Б.GRO", "readme.txt", "a.b.gro", ".gro", "gro", "x.gro.bak"}) {
        Touch(tmp.Path() / name);
    }
    fs::create_directories(tmp.Path() / "dir.gro");
    EXPECT_EQ(ListReferenceNames(tmp.Path()), Cps({"", "5А", "a.b", "dir"}));
}

// A tree holding every entry the path builders are asked for, each under its own name.
class DataDirsTree : public ::testing::Test {
protected:
    void SetUp() override {
        Touch(results / "5А" / "Физика" / "12.05.2004.res");
        Touch(results / "5А" / "Физика" / ".res");
        Touch(results / "a\\b");
        Touch(results / "x");
        Touch(tmp.Path() / "Справочник" / "5А.gro");
    }

    testkit::TempDir tmp;
    const fs::path results = tmp.Path() / "Результаты";
    const DataDirs dirs = DataDirs::At(tmp.Path());
};

TEST_F(DataDirsTree, PathsAreBuiltFromComponentsBesideTheApplicationDirectory) {
    EXPECT_EQ(dirs.ResultsDir(), results);
    EXPECT_EQ(dirs.ReferenceDir(), tmp.Path() / "Справочник");
    EXPECT_EQ(dirs.GroupDir(Cp("5А")), results / "5А");
    EXPECT_EQ(dirs.SubjectDir(Cp("5А"), Cp("Физика")), results / "5А" / "Физика");
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), "12.05.2004"), results / "5А" / "Физика" / "12.05.2004.res");
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), ""), results / "5А" / "Физика" / ".res");
    EXPECT_EQ(dirs.ReferenceFile(Cp("5А")), tmp.Path() / "Справочник" / "5А.gro");
    // A backslash is an ordinary character of one name here.
    EXPECT_EQ(dirs.GroupDir("a\\b"), results / "a\\b");
}

TEST_F(DataDirsTree, NamesThatWouldReachAnotherEntryOrNoneGiveNoPath) {
    for (const char* bad : {"", ".", "..", "../x", "a/b", "\x98", "6В", "x.dat", "5a"}) {
        const std::string name = Cp(bad);
        EXPECT_EQ(dirs.GroupDir(name), std::nullopt) << bad;
        EXPECT_EQ(dirs.SubjectDir(Cp("5А"), name), std::nullopt) << bad;
        EXPECT_EQ(dirs.ResultFile(name, Cp("Физика"), "12.05.2004"), std::nullopt) << bad;
    }
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), "../../x"), std::nullopt);
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), "12.05.2004.res"), std::nullopt);
    EXPECT_EQ(dirs.ReferenceFile("../x"), std::nullopt);
    EXPECT_EQ(dirs.ReferenceFile(Cp("5А.gro")), std::nullopt);
}

// Older testing software writes the extension in capitals, and the platform the files come from finds a file
// whatever the case of its name: a listed test is found by its name exactly, its extension in any case. A
// second entry of that name with the extension in another case leaves the text standing for neither.
TEST(DataDirs, AResultFileIsFoundWithItsExtensionInAnyCaseOnlyWhenAlone) {
    struct Case {
        const char* what;
        std::vector<const char*> onDisk;
        const char* date;
        const char* found; // nothing: no path
    };
    const Case cases[] = {
        {"capitals", {"12.05.2004.RES"}, "12.05.2004", "12.05.2004.RES"},
        {"mixed case", {"12.05.2004.rEs"}, "12.05.2004", "12.05.2004.rEs"},
        {"beside another test", {"12.05.2004.RES", "19.05.2004.res"}, "12.05.2004", "12.05.2004.RES"},
        {"decomposed name", {"е\u0308.05.2004.RES"}, "ё.05.2004", "е\u0308.05.2004.RES"},
        {"two cases side by side", {"12.05.2004.res", "12.05.2004.RES"}, "12.05.2004", nullptr},
        {"the name itself in another case", {"Итог.RES"}, "итог", nullptr},
        {"a Cyrillic letter like a Latin one", {"12.05.2004.rеs"}, "12.05.2004", nullptr},
        {"no extension", {"12.05.2004"}, "12.05.2004", nullptr},
        {"a longer extension", {"12.05.2004.RESX"}, "12.05.2004", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir tmp;
        const fs::path subject = tmp.Path() / "Результаты" / "5А" / "Физика";
        for (const char* name : c.onDisk) {
            Touch(subject / name);
        }
        const auto file = DataDirs::At(tmp.Path()).ResultFile(Cp("5А"), Cp("Физика"), Cp(c.date));
        EXPECT_EQ(file, c.found ? std::optional(subject / c.found) : std::nullopt);
    }
    // The reference file's extension stays exact, as its listing is.
    testkit::TempDir tmp;
    Touch(tmp.Path() / "Справочник" / "5Б.GRO");
    EXPECT_EQ(DataDirs::At(tmp.Path()).ReferenceFile(Cp("5Б")), std::nullopt);
}

// A name copied from a Mac lies on disk decomposed: "й" as "и" and a combining breve, "ё" as "е" and a
// diaeresis. It shows composed, and the shown text finds it again, alone; spelt both ways in one
// directory, the text cannot tell which is meant and finds neither.
TEST(DataDirs, DecomposedNamesShowComposedAndAreFoundAgainOnlyWhenAlone) {
    const std::string decomposedGroup = "11И\u0306";
    const std::string decomposedSubject = "Русскии\u0306 язык";
    const std::string decomposedFile = "е\u0308.05.2004.res";
    struct Case {
        const char* what;
        std::vector<std::string> groups; // on disk, each holding the decomposed subject and date
        bool found;
    };
    const Case cases[] = {
        {"decomposed only", {decomposedGroup}, true},
        {"composed only", {"11Й"}, true},
        {"both spellings side by side", {decomposedGroup, "11Й"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempDir tmp;
        const fs::path results = tmp.Path() / "Результаты";
        for (const auto& group : c.groups) {
            Touch(results / group / decomposedSubject / decomposedFile);
            Touch(tmp.Path() / "Справочник" / (group + ".gro"));
        }
        const std::vector<std::string> shown(c.groups.size(), Cp("11Й"));
        EXPECT_EQ(ListNames(results), shown);
        EXPECT_EQ(ListReferenceNames(tmp.Path() / "Справочник"), shown);

        const DataDirs dirs = DataDirs::At(tmp.Path());
        const auto file = dirs.ResultFile(Cp("11Й"), Cp("Русский язык"), Cp("ё.05.2004"));
        const auto reference = dirs.ReferenceFile(Cp("11Й"));
        ASSERT_EQ(file.has_value(), c.found);
        ASSERT_EQ(reference.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(ListNames(dirs.SubjectDir(Cp("11Й"), Cp("Русский язык"))), Cps({"ё.05.2004"}));
            EXPECT_TRUE(fs::is_regular_file(*file));
            EXPECT_EQ(*file, results / c.groups[0] / decomposedSubject / decomposedFile);
            EXPECT_EQ(*reference, tmp.Path() / "Справочник" / (c.groups[0] + ".gro"));
        }
    }
}

TEST(DataDirs, BesideExecutableUsesTheExecutablesRealDirectoryNotTheWorkingDirectory) {
    const fs::path exeDir = fs::canonical("/proc/self/exe").parent_path();
    const fs::path before = fs::current_path();
    fs::current_path("/");
    const DataDirs dirs = DataDirs::BesideExecutable();
    fs::current_path(before);
    EXPECT_EQ(dirs.AppDir(), exeDir);
    EXPECT_EQ(dirs.ResultsDir(), exeDir / "Результаты");
}

TEST(DataDirs, ARelativeApplicationDirectoryGivesNoPathAtAll) {
    testkit::TempDir tmp;
    Touch(tmp.Path() / "Результаты" / "5А");
    Touch(tmp.Path() / "Справочник" / "5А.gro");
    const fs::path before = fs::current_path();
    fs::current_path(tmp.Path());
    for (const char* relative : {"", ".", "Результаты/.."}) {
        const DataDirs dirs = DataDirs::At(relative);
        EXPECT_EQ(dirs.AppDir(), std::nullopt) << relative;
        EXPECT_EQ(dirs.ResultsDir(), std::nullopt) << relative;
        EXPECT_EQ(dirs.ReferenceDir(), std::nullopt) << relative;
        EXPECT_EQ(dirs.GroupDir(Cp("5А")), std::nullopt) << relative;
        EXPECT_EQ(dirs.ReferenceFile(Cp("5А")), std::nullopt) << relative;
    }
    fs::current_path(before);
}
