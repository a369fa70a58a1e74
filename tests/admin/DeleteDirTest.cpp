#include "admin/DeleteDir.h"

#include "admin/DeleteDirSeam.h"
#include "testkit/Fixture.h"
#include "tests/admin/TreeListing.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using delete_dir_seam::Step;

namespace {

void Touch(const fs::path& file, std::string_view content = {}) {
    std::vector<std::byte> bytes;
    for (const char c : content) {
        bytes.push_back(static_cast<std::byte>(c));
    }
    testkit::TreeWriter::WriteBytes(file, bytes);
}

bool Exists(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
}

// A group directory to remove beside an "outside" the removal must never reach. The removal's one seam
// into the file system is reset after each test.
class DeleteDirTree : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(group);
        Touch(outside / "keep.res", "outside");
        Touch(outside / "inner" / "deep.res", "deep");
        Touch(outsideFile, "alone");
        outsideBefore = TreeListing(outside);
        cwdBefore = fs::current_path();
    }
    void TearDown() override {
        delete_dir_seam::beforeStep = nullptr;
        EXPECT_EQ(TreeListing(outside), outsideBefore);
        EXPECT_EQ(fs::current_path(), cwdBefore);
    }

    // Two subjects with three result files each, as a group's results lie on disk.
    void WriteGroup() {
        const testkit::TreeWriter tree(tmp.Path());
        for (const char* subject : {"Алгебра", "Физика"}) {
            for (const char* date : {"01.09.2004", "02.09.2004", "03.09.2004"}) {
                tree.Results("5А", subject, date, {testkit::Person("Иванов")});
            }
        }
    }

    testkit::TempDir tmp;
    const fs::path group = tmp.Path() / "Результаты" / "5А";
    const fs::path outside = tmp.Path() / "outside";
    const fs::path outsideFile = tmp.Path() / "alone.res";
    std::vector<std::string> outsideBefore;
    fs::path cwdBefore;
};

TEST_F(DeleteDirTree, RemovesEveryKindOfTreeCompletelyAndNothingOutside) {
    struct Case {
        const char* what;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"two subjects with three result files each", [this] { WriteGroup(); }},
        {"an empty directory", [] {}},
        {"hidden files and directories",
         [this] {
             Touch(group / ".hidden");
             Touch(group / ".dir" / ".inner");
         }},
        {"links to a directory and a file outside, and a dangling link",
         [this] {
             fs::create_directory_symlink(outside, group / "a-dir-link");
             fs::create_directories(group / "Физика");
             fs::create_symlink(outsideFile, group / "Физика" / "b-file-link");
             fs::create_symlink(tmp.Path() / "nowhere", group / "c-dangling");
         }},
        {"a link loop",
         [this] {
             fs::create_directory_symlink(group, group / "self");
             fs::create_symlink("loop-b", group / "loop-a");
             fs::create_symlink("loop-a", group / "loop-b");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(group);
        c.build();
        EXPECT_TRUE(DeleteDir(group));
        EXPECT_FALSE(Exists(group));
        EXPECT_TRUE(fs::exists(group.parent_path()));
    }
}

TEST_F(DeleteDirTree, WhatIsNoDirectoryIsRefusedWithNothingRemoved) {
    struct Case {
        const char* what;
        fs::path dir;
    };
    Touch(group / "x.res");
    fs::create_symlink(outsideFile, tmp.Path() / "file-link");
    fs::create_symlink(tmp.Path() / "nowhere", tmp.Path() / "dangling");
    const Case cases[] = {
        {"a plain file", group / "x.res"},
        {"a missing entry", group / "missing"},
        {"inside a missing directory", tmp.Path() / "missing" / "5А"},
        {"a link to a file", tmp.Path() / "file-link"},
        {"a dangling link", tmp.Path() / "dangling"},
        {"the empty path", fs::path()},
    };
    const auto before = TreeListing(tmp.Path());
    for (const auto& c : cases) {
        EXPECT_FALSE(DeleteDir(c.dir)) << c.what;
    }
    EXPECT_EQ(TreeListing(tmp.Path()), before);
}

TEST_F(DeleteDirTree, ALinkGivenAsTheDirectoryGoesAsALinkOnly) {
    const fs::path link = tmp.Path() / "Результаты" / "5Б";
    fs::create_directory_symlink(outside, link);
    EXPECT_TRUE(DeleteDir(link));
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(fs::exists(group));
}

TEST_F(DeleteDirTree, ATrailingSeparatorNamesTheSameDirectory) {
    WriteGroup();
    EXPECT_TRUE(DeleteDir(group.string() + "/"));
    EXPECT_FALSE(Exists(group));
}

// As root nothing is ever refused, so the refusal comes through the removal's seam, before the step
// the file system would have refused.
TEST_F(DeleteDirTree, StopsAtTheFirstRefusalLeavingWhatCameBeforeRemoved) {
    struct Case {
        Step step;
        const char* refused;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {Step::Unlink, "Физика/02.09.2004.res", {"Физика/", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {Step::Unlink,
         "Алгебра/01.09.2004.res",
         {"Алгебра/", "Алгебра/01.09.2004.res 120", "Алгебра/02.09.2004.res 120", "Алгебра/03.09.2004.res 120",
          "Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {Step::RemoveDir,
         "Алгебра",
         {"Алгебра/", "Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120",
          "Физика/03.09.2004.res 120"}},
        {Step::Descend,
         "Физика",
         {"Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {Step::RemoveDir, "", {}}, // the group directory itself, emptied
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        WriteGroup();
        const fs::path refused = c.refused[0] ? group / c.refused : group;
        delete_dir_seam::beforeStep = [&](Step step, const fs::path& entry) {
            return !(step == c.step && entry == refused);
        };
        EXPECT_FALSE(DeleteDir(group));
        ASSERT_TRUE(fs::is_directory(group));
        EXPECT_EQ(TreeListing(group), c.left);
        delete_dir_seam::beforeStep = nullptr;
        fs::remove_all(group);
    }
}

// Another program changes the tree between the look at an entry and the step on it: the entry is swapped
// for a link to something outside. The seam does the swap just before the step.
TEST_F(DeleteDirTree, AnEntrySwappedForALinkMidwayNeverLeadsOutside) {
    struct Case {
        const char* what;
        Step step;
        const char* entry;
        bool removed;
    };
    const Case cases[] = {
        {"subject directory before it is entered", Step::Descend, "Физика", false},
        {"subject directory before it is removed", Step::RemoveDir, "Алгебра", false},
        {"result file before it is unlinked", Step::Unlink, "Физика/01.09.2004.res", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGroup();
        const fs::path swapped = group / c.entry;
        const fs::path away = tmp.Path() / "away";
        delete_dir_seam::beforeStep = [&](Step step, const fs::path& entry) {
            if (step == c.step && entry == swapped && !fs::is_symlink(swapped)) {
                fs::rename(swapped, away);
                if (fs::is_directory(away)) {
                    fs::create_directory_symlink(outside, swapped);
                } else {
                    fs::create_symlink(outsideFile, swapped);
                }
            }
            return true;
        };
        EXPECT_EQ(DeleteDir(group), c.removed);
        EXPECT_EQ(Exists(group), !c.removed);
        delete_dir_seam::beforeStep = nullptr;
        fs::remove_all(group);
        fs::remove_all(away);
    }
}

} // namespace
