#include "data/NameList.h"

#include "data/DataDirs.h"
#include "testkit/Fixture.h"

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

TEST(DataDirs, PathsAreBuiltFromComponentsBesideTheApplicationDirectory) {
    const DataDirs dirs = DataDirs::At("/app");
    EXPECT_EQ(dirs.ResultsDir(), fs::path("/app/Результаты"));
    EXPECT_EQ(dirs.ReferenceDir(), fs::path("/app/Справочник"));
    EXPECT_EQ(dirs.GroupDir(Cp("5А")), fs::path("/app/Результаты/5А"));
    EXPECT_EQ(dirs.SubjectDir(Cp("5А"), Cp("Физика")), fs::path("/app/Результаты/5А/Физика"));
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), "12.05.2004"),
              fs::path("/app/Результаты/5А/Физика/12.05.2004.res"));
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), ""), fs::path("/app/Результаты/5А/Физика/.res"));
    EXPECT_EQ(dirs.ReferenceFile(Cp("5А")), fs::path("/app/Справочник/5А.gro"));
}

TEST(DataDirs, NamesThatWouldReachAnotherEntryGiveNoPath) {
    const DataDirs dirs = DataDirs::At("/app");
    for (const char* bad : {"", ".", "..", "../x", "a/b", "\x98"}) {
        EXPECT_EQ(dirs.GroupDir(bad), std::nullopt) << bad;
        EXPECT_EQ(dirs.SubjectDir(Cp("5А"), bad), std::nullopt) << bad;
        EXPECT_EQ(dirs.ResultFile(bad, Cp("Физика"), "d"), std::nullopt) << bad;
    }
    EXPECT_EQ(dirs.ResultFile(Cp("5А"), Cp("Физика"), "../../x"), std::nullopt);
    EXPECT_EQ(dirs.ReferenceFile("../x"), std::nullopt);
    // A backslash is an ordinary character of one name here.
    EXPECT_EQ(dirs.GroupDir("a\\b"), fs::path("/app/Результаты/a\\b"));
}

TEST(DataDirs, BesideExecutableUsesTheExecutablesRealDirectoryNotTheWorkingDirectory) {
    const fs::path exeDir = fs::canonical("/proc/self/exe").parent_path();
    const fs::path before = fs::current_path();
    fs::current_path("/");
    const DataDirs dirs = DataDirs::BesideExecutable();
    EXPECT_EQ(dirs.AppDir(), exeDir);
    EXPECT_EQ(dirs.ResultsDir(), exeDir / "Результаты");
    fs::current_path(before);
}
