#include "admin/DeleteDir.h"

#include "admin/DeleteDirSeam.h"
#include "testkit/Fixture.h"
#include "tests/admin/TreeListing.h"
#include "tests/data/ReaddirFault.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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
        {"a parent reference", group / ".."},
        {"a parent reference with a separator", group / ".." / ""},
        {"a reference to itself", group / "."},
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
// for a link to something outside, or for another real directory (renamed in from outside, as a mount would
// put one there). The seam does the swap just before the step.
TEST_F(DeleteDirTree, AnEntrySwappedMidwayNeverLeadsOutside) {
    struct Case {
        const char* what;
        Step step;
        const char* entry; // empty: the group itself
        bool byRealDirectory;
        bool removed;
    };
    const Case cases[] = {
        {"subject directory before it is entered", Step::Descend, "Физика", false, false},
        {"subject directory before it is removed", Step::RemoveDir, "Алгебра", false, false},
        {"result file before it is unlinked", Step::Unlink, "Физика/01.09.2004.res", false, true},
        {"subject directory, by a real one, before it is entered", Step::Descend, "Физика", true, false},
        {"the group, by a real directory, before it is entered", Step::Descend, "", true, false},
    };
    const fs::path other = tmp.Path() / "other";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGroup();
        Touch(other / "keep.res", "other");
        Touch(other / "inner" / "deep.res", "deep");
        const auto otherBefore = TreeListing(other);
        const fs::path swapped = c.entry[0] ? group / c.entry : group;
        const fs::path away = tmp.Path() / "away";
        bool done = false;
        delete_dir_seam::beforeStep = [&](Step step, const fs::path& entry) {
            if (step == c.step && entry == swapped && !done) {
                done = true;
                fs::rename(swapped, away);
                if (c.byRealDirectory) {
                    fs::rename(other, swapped);
                } else if (fs::is_directory(away)) {
                    fs::create_directory_symlink(outside, swapped);
                } else {
                    fs::create_symlink(outsideFile, swapped);
                }
            }
            return true;
        };
        EXPECT_EQ(DeleteDir(group), c.removed);
        delete_dir_seam::beforeStep = nullptr;
        ASSERT_TRUE(done);
        if (c.byRealDirectory) {
            EXPECT_EQ(TreeListing(swapped), otherBefore) << "the directory swapped in was touched";
            fs::remove_all(swapped);
        } else {
            EXPECT_EQ(Exists(group), !c.removed);
        }
        fs::remove_all(group);
        fs::remove_all(away);
        fs::remove_all(other);
    }
}

// A directory whose reading fails part way is not emptied of what was read: the removal stops before it
// touches anything in there. Root reads every local directory in full, so the failure comes through the
// test's wrapper of readdir.
TEST_F(DeleteDirTree, ADirectoryWhoseReadingFailsPartWayStopsTheRemovalUntouched) {
    struct Case {
        const char* dir; // relative to the group; empty: the group itself
        int entries;     // with "." and ".."
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"Физика",
         5,
         {"Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {"",
         4,
         {"Алгебра/", "Алгебра/01.09.2004.res 120", "Алгебра/02.09.2004.res 120", "Алгебра/03.09.2004.res 120",
          "Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
    };
    for (const auto& c : cases) {
        for (const int given : {3, c.entries}) { // part way, and in place of the end
            SCOPED_TRACE(std::string(c.dir) + ", failing after " + std::to_string(given));
            WriteGroup();
            {
                const readdir_fault::FailingReads failing(c.dir[0] ? group / c.dir : group, given);
                EXPECT_FALSE(DeleteDir(group));
                EXPECT_GT(failing.Failures(), 0);
            }
            ASSERT_TRUE(fs::is_directory(group));
            EXPECT_EQ(TreeListing(group), c.left);
            fs::remove_all(group);
        }
    }
}

// A file or directory whose permission bits let nobody write is read-only for root as well: the removal
// stops there, nothing beneath it touched, what came before it removed.
TEST_F(DeleteDirTree, AReadOnlyEntryStopsTheRemovalForEveryUser) {
    struct Case {
        const char* entry; // relative to the group; empty: the group itself
        fs::perms mode;
        bool removed;
        std::vector<std::string> left;
    };
    const std::vector<std::string> physics = {"Физика/", "Физика/01.09.2004.res 120", "Физика/02.09.2004.res 120",
                                              "Физика/03.09.2004.res 120"};
    std::vector<std::string> everything = {"Алгебра/", "Алгебра/01.09.2004.res 120", "Алгебра/02.09.2004.res 120",
                                           "Алгебра/03.09.2004.res 120"};
    everything.insert(everything.end(), physics.begin(), physics.end());
    using P = fs::perms;
    const Case cases[] = {
        {"Физика/02.09.2004.res",
         P::owner_read | P::group_read | P::others_read,
         false,
         {"Физика/", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {"Физика/02.09.2004.res",
         P::none,
         false,
         {"Физика/", "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}},
        {"Физика", P::owner_read | P::owner_exec | P::group_read | P::group_exec, false, physics},
        {"", P::owner_read | P::owner_exec, false, everything},
        // Anyone at all may write: no read-only entry.
        {"Физика/02.09.2004.res", P::others_write, true, {}},
        {"Физика", P::owner_all, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " mode " + std::to_string(static_cast<int>(c.mode)));
        WriteGroup();
        fs::permissions(c.entry[0] ? group / c.entry : group, c.mode);
        EXPECT_EQ(DeleteDir(group), c.removed);
        ASSERT_EQ(fs::is_directory(group), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(TreeListing(group), c.left);
            fs::permissions(group, fs::perms::owner_all);
            fs::permissions(c.entry[0] ? group / c.entry : group, fs::perms::owner_all);
            fs::remove_all(group);
        }
    }
}

// The swapped entry's test: here a directory half emptied is moved out of the group, beside a directory of
// the name the group's walk comes to next. The walk never goes on in the place it was moved to.
TEST_F(DeleteDirTree, ADirectoryMovedAwayWhileItIsEmptiedIsNotLeftUpwardsIntoItsNewPlace) {
    WriteGroup();
    const fs::path elsewhere = tmp.Path() / "elsewhere";
    Touch(elsewhere / "Физика" / "keep.res", "keep");
    delete_dir_seam::beforeStep = [&](Step step, const fs::path& entry) {
        if (step == Step::Unlink && entry == group / "Алгебра" / "01.09.2004.res") {
            fs::rename(group / "Алгебра", elsewhere / "Алгебра");
        }
        return true;
    };
    EXPECT_FALSE(DeleteDir(group));
    EXPECT_EQ(TreeListing(elsewhere), (std::vector<std::string>{"Алгебра/", "Физика/", "Физика/keep.res 4"}));
    EXPECT_EQ(TreeListing(group), (std::vector<std::string>{"Физика/", "Физика/01.09.2004.res 120",
                                                            "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"}));
}

// A bind mount undone when the test ends, whatever happens in it.
class BindMount {
public:
    BindMount(const fs::path& what, const fs::path& where) : where_(where) {
        mounted_ = ::mount(what.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0;
        error_ = errno;
    }
    ~BindMount() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool Mounted() const { return mounted_; }
    std::string Error() const { return std::strerror(error_); }

private:
    fs::path where_;
    bool mounted_ = false;
    int error_ = 0;
};

// A mount point is the platform's junction: it leads out of the tree. It is never entered and, as it
// cannot be removed either, it ends the removal. A bind mount of the same file system has the same device
// number as the tree around it.
TEST_F(DeleteDirTree, AMountPointIsNeverEnteredAndStopsTheRemoval) {
    struct Case {
        const char* what;
        fs::path mounted;
        fs::path at;
        std::vector<std::string> left; // of the group, the mount undone
    };
    const std::vector<std::string> fromArchive = {"Архив/", "Физика/", "Физика/01.09.2004.res 120",
                                                  "Физика/02.09.2004.res 120", "Физика/03.09.2004.res 120"};
    std::vector<std::string> fromFileOn = {"Алгебра/", "Алгебра/01.09.2004.res 120", "Алгебра/02.09.2004.res 120",
                                           "Алгебра/03.09.2004.res 120"};
    fromFileOn.insert(fromFileOn.end(), fromArchive.begin(), fromArchive.end());
    std::vector<std::string> whole = fromFileOn;
    const Case cases[] = {
        {"a directory from outside inside the group", outside, group / "Архив", fromArchive},
        {"a part of the group itself inside the group", group / "Физика", group / "Архив", fromArchive},
        {"the group itself", outside, group, whole},
        {"a file from outside over a result file", outsideFile, group / "Алгебра" / "01.09.2004.res", fromFileOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGroup();
        fs::create_directories(group / "Архив");
        const auto before = TreeListing(tmp.Path());
        {
            const BindMount mount(c.mounted, c.at);
            if (!mount.Mounted()) {
                GTEST_SKIP() << "cannot bind-mount here (root and a mount namespace of one's own are needed): "
                             << mount.Error();
            }
            EXPECT_FALSE(DeleteDir(group));
        }
        EXPECT_EQ(TreeListing(group), c.left);
        fs::remove_all(group);
    }
}

// Writes a chain of directories "d" below `top` by descriptors: its full path is far longer than any path
// the system takes.
void WriteChain(const fs::path& top, int depth) {
    fs::create_directories(top);
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << "at depth " << level << ": " << std::strerror(errno);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.res", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::close(file);
    ::close(fd);
}

// Removes what a failed removal left of a chain written by WriteChain below `top`: down by "d" to its end,
// then back up, removing one level at a time.
struct ChainCleanup {
    fs::path top;
    ~ChainCleanup() {
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int depth = 0;
        for (int next; fd >= 0 && (next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0; ++depth) {
            ::close(fd);
            fd = next;
        }
        ::unlinkat(fd, "bottom.res", 0);
        for (; fd >= 0 && depth > 0; --depth) {
            const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = parent;
            ::unlinkat(fd, "d", AT_REMOVEDIR);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        std::error_code error;
        fs::remove_all(top, error);
    }
};

// Removes `dir` in a child process with little stack and few descriptors, as a user's limits may be.
// The exit status says what DeleteDir returned; a crash shows as a signal.
int DeleteInConstrainedChild(const fs::path& dir, rlim_t openFiles, rlim_t stackBytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit files{openFiles, openFiles};
        const rlimit stack{stackBytes, stackBytes};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0 || ::setrlimit(RLIMIT_STACK, &stack) != 0) {
            ::_exit(3);
        }
        ::_exit(DeleteDir(dir) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return status;
}

// One harsh run stands for all: a stack that a recursion of this depth would overflow, and fewer open
// files than levels.
TEST_F(DeleteDirTree, ADeepChainOfDirectoriesIsRemovedWithLittleStackAndFewOpenFiles) {
    constexpr int kDepth = 20000;
    const ChainCleanup cleanup{group / "Глубоко"};
    WriteGroup();
    const auto before = TreeListing(tmp.Path());
    WriteChain(group / "Глубоко", kDepth);
    if (HasFatalFailure()) {
        return;
    }
    const int status = DeleteInConstrainedChild(group, 64, 256 << 10);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TreeListing(tmp.Path()), Without(before, "Результаты/5А"));
}

} // namespace
