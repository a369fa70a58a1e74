/*
 * Checks `WriteFile`, which replaces a file only once its new contents are complete, and
 * `ProtectedFolder`, which keeps it out of the data folders. Most tests build a small tree, take a
 * `Snapshot` of it, try a write and compare a second snapshot, so a changed file, a lost link or a
 * leftover temporary file is noticed alike. The `DataTree` fixture holds the protection for as
 * long as a test runs. Paths reach the data directly, through links, through ".." and through a
 * second mount.
 */
#include "export/FileWrite.h"

#include "testkit/Fixture.h"

#include <QFile>
#include <QIODevice>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& path) {
    // The path's bytes go through Qt's file name decoding, the reverse of what QFile does on
    // opening, so the Cyrillic names reach the same files.
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file when
    // the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Contents(const fs::path& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry under `root`, links as their text, files as their bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        // `symlink_status` describes the link itself; `status` would follow it, and a link
        // replaced by a copy of its target would go unnoticed.
        const fs::file_type type = it->symlink_status().type();
        if (type == fs::file_type::symlink) {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
            it.disable_recursion_pending();
        } else if (type == fs::file_type::directory) {
            // A directory is recorded by a slash alone; what it holds appears under names of its
            // own.
            entries[name] = "/";
        } else {
            entries[name] = Contents(it->path());
        }
    }
    return entries;
}

// The usual attempt in these tests: the writer itself always reports success, so a failed result
// comes from `WriteFile`.
WriteResult WriteNew(const fs::path& target) {
    return WriteFile(Q(target), [](OutputFile& out) {
        out.Device().write("new");
        return WriteResult{};
    });
}

// A data tree beside an output folder; the data folders protected as the program protects them.
class DataTree : public ::testing::Test {
protected:
    // The files are made after all members are constructed, so both folders are already declared
    // protected before they exist on disk. The protection has to work for a folder that appears
    // later.
    DataTree() {
        Put(Data() / "Результаты/5А/Физика/12.05.2004.res", "own");
        Put(Data() / "Результаты/5Б/Химия/1.09.2024.res", "other");
        Put(Data() / "Справочник/5А.gro", "gro");
        Put(Out() / "earlier.csv", "earlier");
    }
    fs::path Root() const { return tmp_.Path(); }
    fs::path Data() const { return tmp_.Path() / "data"; }
    fs::path Out() const { return tmp_.Path() / "out"; }

private:
    // Must stay ahead of the protected folders: members are initialised in order of declaration,
    // and the paths of those two are taken from this one.
    testkit::TempDir tmp_;

protected:
    ProtectedFolder results_{Data() / "Результаты"};
    ProtectedFolder reference_{Data() / "Справочник"};
};

TEST_F(DataTree, NothingInsideTheDataIsWrittenWhateverPathLeadsThere) {
    fs::create_symlink(Data() / "Результаты/5А/Физика/12.05.2004.res", Out() / "to-own.res");
    // A relative link counts from the folder it lies in, so this one leads from out/ to
    // data/Результаты/5А.
    fs::create_symlink("../data/Результаты/5А", Out() / "to-group");
    fs::create_symlink(Data() / "Справочник", Out() / "to-reference");
    // The case with ".." shows why links must be resolved step by step. Through the link,
    // "to-group/../.." climbs from data/Результаты/5А to data, and the target is
    // data/Справочник/x.gro. Shortening the text first would give Справочник/x.gro beside data,
    // which is not protected.
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"the test's own file", Data() / "Результаты/5А/Физика/12.05.2004.res"},
        {"another test's file", Data() / "Результаты/5Б/Химия/1.09.2024.res"},
        {"a reference file", Data() / "Справочник/5А.gro"},
        {"a new file deep in the tree", Data() / "Результаты/5А/Физика/out.csv"},
        {"a new file in the reference folder", Data() / "Справочник/out.pdf"},
        {"a link to a result file", Out() / "to-own.res"},
        {"a file through a link to a group's folder", Out() / "to-group/Физика/out.xlsx"},
        {"a file through a relative link and '..'", Out() / "to-group/../../Справочник/x.gro"},
        {"a file through a link to the reference folder", Out() / "to-reference/5А.gro"},
    };
    // Taken after the links are made and compared after each case, so the case that changed
    // something is the one reported.
    const auto before = Snapshot(Root());
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const WriteResult written = WriteNew(each.target);
        EXPECT_FALSE(written.ok);
        EXPECT_TRUE(written.reason.contains(QStringLiteral("в папке данных"))) << written.reason.toStdString();
        EXPECT_TRUE(written.reasonInEnglish.contains(QStringLiteral("data directory")))
            << written.reasonInEnglish.toStdString();
        EXPECT_EQ(Snapshot(Root()), before);
    }
}

TEST_F(DataTree, TheDataFoldersThemselvesAndThoseNamedThroughALinkAreKeptToo) {
    // As installed: the folders beside the program are links to where the data lies.
    const fs::path app = Root() / "app";
    fs::create_directories(app);
    fs::create_symlink(Data() / "Результаты", app / "Результаты");
    const ProtectedFolder throughLink(app / "Результаты");
    // A protected folder that does not exist must neither fail on construction nor block the
    // writes below that are allowed.
    const ProtectedFolder missing(Root() / "nowhere/Справочник");
    const auto before = Snapshot(Root());
    // Here the target is the protected folder itself, under its own name or the link's, not
    // something inside it.
    for (const fs::path& target : {Data() / "Результаты", app / "Результаты", Data() / "Справочник"}) {
        SCOPED_TRACE(target.string());
        EXPECT_FALSE(WriteNew(target).ok);
        EXPECT_EQ(Snapshot(Root()), before);
    }
    // Beside the tree, and in a folder whose name merely begins alike, is not inside it.
    for (const fs::path& target : {Data() / "итог.csv", Data() / "Результаты 2/итог.csv", app / "итог.csv"}) {
        SCOPED_TRACE(target.string());
        fs::create_directories(target.parent_path());
        const WriteResult written = WriteNew(target);
        EXPECT_TRUE(written.ok) << written.reason.toStdString();
        EXPECT_EQ(Contents(target), "new");
    }
}

TEST_F(DataTree, AnotherMountOfTheTreeIsKnownForTheSameFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a bind mount needs root";
    }
    const fs::path mounted = Out() / "mounted";
    fs::create_directories(mounted);
    // A bind mount shows the same folder at a second place without any link, so resolving the path
    // still gives out/mounted. Only the identity of the folder tells that it is the protected one.
    ASSERT_EQ(::mount((Data() / "Результаты").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr), 0);
    // Both results are collected first and checked after the unmounting, so the checks look at the
    // tree through its own path.
    const WriteResult written = WriteNew(mounted / "5А/Физика/12.05.2004.res");
    const WriteResult beside = WriteNew(mounted / "5А/out.csv");
    ::umount2(mounted.c_str(), MNT_DETACH);
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(beside.ok);
    EXPECT_EQ(Contents(Data() / "Результаты/5А/Физика/12.05.2004.res"), "own");
    // A file written through the mount would have appeared here.
    EXPECT_FALSE(fs::exists(Data() / "Результаты/5А/out.csv"));
}

TEST(FileWrite, ALinkIsFollowedAndStaysALink) {
    const testkit::TempDir tmp;
    const fs::path dir = tmp.Path();
    Put(dir / "real/report.pdf", "earlier");
    // "first" leads to "second" and that to the file, so following a single link would not be
    // enough.
    fs::create_symlink("real/report.pdf", dir / "second");
    fs::create_symlink("second", dir / "first");
    fs::create_symlink("real/new.pdf", dir / "dangling");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");

    ASSERT_TRUE(WriteNew(dir / "first").ok);
    EXPECT_EQ(fs::read_symlink(dir / "first"), "second");
    EXPECT_EQ(fs::read_symlink(dir / "second"), "real/report.pdf");
    EXPECT_EQ(Contents(dir / "real/report.pdf"), "new");

    // The link's target does not exist yet: the file has to be created where the link points, and
    // the link must survive.
    ASSERT_TRUE(WriteNew(dir / "dangling").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(Contents(dir / "real/new.pdf"), "new");

    const WriteResult loop = WriteNew(dir / "loop-a");
    EXPECT_FALSE(loop.ok);
    EXPECT_EQ(loop.reason.toStdString(), std::strerror(ELOOP));
    // The eight entries are the folder "real", its two files, and the five links.
    EXPECT_EQ(Snapshot(dir).size(), 8u) << "no temporary file left";
}

TEST(FileWrite, WhatCannotBeReplacedIsRefusedWithTheReasonAndLeftAsItWas) {
    const testkit::TempDir tmp;
    const fs::path dir = tmp.Path();
    // A rename can replace a read-only file when its folder is writable, so the refusal has to
    // come from looking at the file's own mode.
    Put(dir / "read-only.csv", "earlier");
    ::chmod((dir / "read-only.csv").c_str(), 0444);
    fs::create_symlink("read-only.csv", dir / "to-read-only");
    Put(dir / "a file", "earlier");
    fs::create_directories(dir / "folder");
    // The read-only case has a sentence of its own in each language; for the others both texts are
    // the system's. In the last case the parent is a regular file, which gives ENOTDIR where a
    // missing folder gives ENOENT.
    const struct {
        fs::path target;
        std::string reason;
        std::string english;
    } cases[] = {
        {dir / "read-only.csv", "файл только для чтения", "the file is read-only"},
        {dir / "to-read-only", "файл только для чтения", "the file is read-only"},
        {dir / "folder", std::strerror(EISDIR), std::strerror(EISDIR)},
        {dir / "folder/", std::strerror(EISDIR), std::strerror(EISDIR)},
        {dir / "no such folder/x.csv", std::strerror(ENOENT), std::strerror(ENOENT)},
        {dir / "a file/x.csv", std::strerror(ENOTDIR), std::strerror(ENOTDIR)},
    };
    const auto before = Snapshot(dir);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.target.string());
        const WriteResult written = WriteNew(each.target);
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.reason.toStdString(), each.reason);
        EXPECT_EQ(written.reasonInEnglish.toStdString(), each.english);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

TEST(FileWrite, TheNewFileHasNoNameUntilCompleteAndAFailedWriterLeavesNothing) {
    const testkit::TempDir tmp;
    const fs::path target = tmp.Path() / "results.xlsx";
    Put(target, "earlier");
    const auto before = Snapshot(tmp.Path());
    // Filled inside the writer, the only moment when the unfinished file exists.
    std::map<std::string, std::string> whileWriting;
    const WriteResult failed = WriteFile(Q(target), [&](OutputFile& out) {
        // A library that opens the file by name reaches the file being written.
        QFile byName(out.Path());
        EXPECT_TRUE(byName.open(QIODevice::WriteOnly));
        byName.write("half");
        byName.close();
        // Taken after closing, when "half" has been written out. The folder still looks as before,
        // so neither the target nor any temporary name shows the unfinished contents.
        whileWriting = Snapshot(tmp.Path());
        return WriteResult::Failed(QStringLiteral("диск полон"), QStringLiteral("disk full"));
    });
    EXPECT_EQ(whileWriting, before);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, QStringLiteral("диск полон"));
    EXPECT_EQ(failed.reasonInEnglish, QStringLiteral("disk full"));
    EXPECT_EQ(Snapshot(tmp.Path()), before);

    const WriteResult written = WriteFile(Q(target), [&](OutputFile& out) {
        // Nothing is written through `out.Device()` this time. The QFile closes itself when the
        // writer returns, so its bytes are in place before `WriteFile` gives the file its name.
        QFile byName(out.Path());
        EXPECT_TRUE(byName.open(QIODevice::WriteOnly));
        byName.write("by name");
        return WriteResult{};
    });
    EXPECT_TRUE(written.ok) << written.reason.toStdString();
    // The folder holds the one file with its new contents, and nothing else remains of either
    // attempt.
    EXPECT_EQ(Snapshot(tmp.Path()), (std::map<std::string, std::string>{{"results.xlsx", "by name"}}));
}

} // namespace
