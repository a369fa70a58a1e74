/*
 * Checks that the archive search lists people exactly as the result files stand, whether its index
 * is absent, fresh or out of date. Each test builds a tree through ArchiveFixture, runs
 * Archive::Refresh and compares the Listed lines; FilesRead tells whether the index answered or
 * files had to be read. A new Archive over the same fixture plays the part of another run of the
 * program, because it shares only the files and the index on disk. Tests that expect no reading
 * first call LetFilesSettle, since files written a moment ago are read again.
 */
#include "ArchiveFixture.h"

#include "pupils/Archive.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;
using Lines = std::vector<std::string>;

namespace {

TEST(ArchiveSearch, ListsEveryPersonWithTheirGroupsAndTests) {
    ArchiveFixture fixture;
    const auto& tree = fixture.Tree();
    // Иванов Пётр Ильич stands twice in this file but it counts as one test for him: with the
    // chemistry test and the one in 6Б he has 3.
    tree.Results(
        "5А", "Физика", "1.09.2024",
        {Person("Иванов", "Пётр", "Ильич"), Person("Петрова", "Анна", "Сергеевна"), Person("Иванов", "Пётр", "Ильич")});
    tree.Results("5А", "Химия", "2.09.2024", {Person("Иванов", "Пётр", "Ильич")});
    tree.Results("6Б", "Физика", "3.09.2024", {Person("Иванов", "Пётр", "Ильич"), Person("Иванов", "Павел", "")});
    // Byte-equal names only: another patronymic is another person.
    tree.Results("6Б", "Физика", "4.09.2024", {Person("Иванов", "Пётр", "Ильичъ")});
    // A file that ends in part of a record keeps the people before it.
    auto partial = testkit::TreeWriter::Concat({Person("Сидоров", "Олег", "")});
    // Adds 50 bytes after the one whole record, too few to make another.
    partial.resize(partial.size() + 50);
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "5.09.2024.res", partial);
    // What the lists do not offer holds no tests: a group listed as "10", a stray file, a name with no ".res".
    tree.Results("10.А", "Физика", "1.09.2024", {Person("Лишний")});
    testkit::TreeWriter::WriteBytes(tree.ResultsDir() / "x.res", testkit::TreeWriter::Concat({Person("Лишний")}));
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "notes.txt",
                                    testkit::TreeWriter::Concat({Person("Лишний")}));
    // The extension in capitals opens, as loading the date opens it.
    testkit::TreeWriter::WriteBytes(tree.Subject("6Б", "Физика") / "9.09.2024.RES",
                                    testkit::TreeWriter::Concat({Person("Иванов", "Павел", "")}));

    // In byte order of the names, as the gradebook orders them: "ё" (0xB8) before "а" (0xE0).
    const Lines expected = {"Иванов Пётр Ильич | 5А, 6Б | 3", "Иванов Пётр Ильичъ | 6Б | 1", "Иванов Павел  | 6Б | 2",
                            "Петрова Анна Сергеевна | 5А | 1", "Сидоров Олег  | 5А | 1"};
    // The three archives cover the three ways to an answer: building the index, reading it back,
    // and doing without it. They must agree to the line.
    Archive first(fixture.Dirs());
    EXPECT_EQ(Listed(first.Refresh()), expected);
    EXPECT_TRUE(first.Indexed());
    // From the index, in another run, the same.
    Archive second(fixture.Dirs());
    EXPECT_EQ(Listed(second.Refresh()), expected);
    // And without any.
    Archive none(fixture.Dirs(), Archive::Index::None);
    EXPECT_EQ(Listed(none.Refresh()), expected);
    EXPECT_FALSE(none.Indexed());
}

TEST(ArchiveSearch, AnEmptyOrMissingTreeListsNoOne) {
    ArchiveFixture fixture;
    Archive empty(fixture.Dirs());
    EXPECT_TRUE(Listed(empty.Refresh()).empty());
    // The same Archive object is asked again after its directory has gone, so people it may
    // remember must not come back.
    fs::remove_all(fixture.Tree().ResultsDir());
    EXPECT_TRUE(Listed(empty.Refresh()).empty());
    Archive nowhere(DataDirs::At("relative"));
    EXPECT_TRUE(Listed(nowhere.Refresh()).empty());
}

// Changes made to the files after they were indexed, each followed by a search in a new run and in the same.
struct Change {
    // Serves both as the failure text and, with other characters turned into underscores, as the
    // test's name, so it must be unique.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; they get all they need
    // from the tree.
    void (*make)(const testkit::TreeWriter& tree);
    Lines expected;
};

struct timespec ModifiedTime(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mtim;
}

void SetModifiedTime(const fs::path& file, struct timespec modified) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification
    // time is set.
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Writes the records over the file's bytes from the start, keeping its size and its modification time.
void RewriteInPlace(const fs::path& file, const std::vector<TResultRec>& records, long shiftSeconds = 0) {
    // Taken before the write, which moves it. The change time cannot be put back this way: both
    // the write and the utimensat call advance it, so it still tells of the rewrite.
    struct timespec modified = ModifiedTime(file);
    const auto size = fs::file_size(file);
    {
        // Opening for both reading and writing keeps the old contents instead of truncating. The
        // scope closes the stream before the time is set; a later flush would move the
        // modification time again.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto bytes = testkit::TreeWriter::Concat(records);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Fails if the records were longer than the file, since the case would then show up by size
    // alone.
    ASSERT_EQ(fs::file_size(file), size);
    modified.tv_sec += shiftSeconds;
    SetModifiedTime(file, modified);
}

fs::path PhysicsTest(const testkit::TreeWriter& tree, const char* date) {
    return tree.Subject("5А", "Физика") / (std::string(date) + ".res");
}

// Иванов is in all three files that WriteBefore makes, the other two people in one each. The order
// is that of the search, by surname here.
const Lines kBefore = {"Иванов Пётр Ильич | 5А | 3", "Петрова Анна Сергеевна | 5А | 1",
                       "Сидоров Олег Иванович | 5А | 1"};

void WriteBefore(const testkit::TreeWriter& tree) {
    tree.Results("5А", "Физика", "1.09.2024",
                 {Person("Иванов", "Пётр", "Ильич"), Person("Петрова", "Анна", "Сергеевна")});
    tree.Results("5А", "Физика", "2.09.2024", {Person("Иванов", "Пётр", "Ильич")});
    tree.Results("5А", "Химия", "1.09.2024",
                 {Person("Иванов", "Пётр", "Ильич"), Person("Сидоров", "Олег", "Иванович")});
}

const Change kChanges[] = {
    {"a record appended",
     [](const testkit::TreeWriter& tree) {
         // Append mode leaves the old records in place and the size grows by one record.
         std::ofstream out(PhysicsTest(tree, "1.09.2024"), std::ios::app | std::ios::binary);
         const auto bytes = testkit::TreeWriter::Concat({Person("Новиков", "Илья", "Петрович")});
         out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
     },
     {"Иванов Пётр Ильич | 5А | 3", "Новиков Илья Петрович | 5А | 1", "Петрова Анна Сергеевна | 5А | 1",
      "Сидоров Олег Иванович | 5А | 1"}},
    {"rewritten in place with the same size and modification time",
     [](const testkit::TreeWriter& tree) {
         // Only the second record differs, so Петрова gives way to Орлова while the size and
         // modification time stay the same.
         RewriteInPlace(PhysicsTest(tree, "1.09.2024"),
                        {Person("Иванов", "Пётр", "Ильич"), Person("Орлова", "Анна", "Сергеевна")});
     },
     {"Иванов Пётр Ильич | 5А | 3", "Орлова Анна Сергеевна | 5А | 1", "Сидоров Олег Иванович | 5А | 1"}},
    {"rewritten in place with the clock set back a day",
     [](const testkit::TreeWriter& tree) {
         // This file held Иванов alone: he drops from 3 tests to 2 and Петрова rises from 1 to 2.
         // The time moves back by 86400 seconds, so a check that looks only for newer files would
         // miss the change.
         RewriteInPlace(PhysicsTest(tree, "2.09.2024"), {Person("Петрова", "Анна", "Сергеевна")}, -86400);
     },
     {"Иванов Пётр Ильич | 5А | 2", "Петрова Анна Сергеевна | 5А | 2", "Сидоров Олег Иванович | 5А | 1"}},
    {"replaced by another file of the same size and modification time",
     [](const testkit::TreeWriter& tree) {
         const fs::path file = tree.Subject("5А", "Химия") / "1.09.2024.res";
         const struct timespec modified = ModifiedTime(file);
         // Made in the same directory, so the rename stays within one file system and replaces the
         // old file in one step.
         const fs::path other = tree.Subject("5А", "Химия") / "new.tmp";
         testkit::TreeWriter::WriteBytes(other, testkit::TreeWriter::Concat({Person("Иванов", "Пётр", "Ильич"),
                                                                             Person("Кузнецов", "Олег", "Иванович")}));
         // Set before the rename, which keeps a file's modification time; the new file then
         // differs from the old in its inode and contents.
         SetModifiedTime(other, modified);
         fs::rename(other, file);
     },
     {"Иванов Пётр Ильич | 5А | 3", "Кузнецов Олег Иванович | 5А | 1", "Петрова Анна Сергеевна | 5А | 1"}},
    {"removed",
     [](const testkit::TreeWriter& tree) { fs::remove(tree.Subject("5А", "Химия") / "1.09.2024.res"); },
     {"Иванов Пётр Ильич | 5А | 2", "Петрова Анна Сергеевна | 5А | 1"}},
    {"a new test",
     [](const testkit::TreeWriter& tree) {
         // The other files stay untouched; Сидоров goes from 1 test to 2 through the added file
         // alone.
         tree.Results("5А", "Химия", "3.09.2024", {Person("Сидоров", "Олег", "Иванович")});
     },
     {"Иванов Пётр Ильич | 5А | 3", "Петрова Анна Сергеевна | 5А | 1", "Сидоров Олег Иванович | 5А | 2"}},
    {"cut to part of a record",
     [](const testkit::TreeWriter& tree) { fs::resize_file(PhysicsTest(tree, "1.09.2024"), 130); },
     {"Иванов Пётр Ильич | 5А | 3", "Сидоров Олег Иванович | 5А | 1"}},
    {"the group's directory renamed",
     [](const testkit::TreeWriter& tree) { fs::rename(tree.Group("5А"), tree.Group("5Б")); },
     {"Иванов Пётр Ильич | 5Б | 3", "Петрова Анна Сергеевна | 5Б | 1", "Сидоров Олег Иванович | 5Б | 1"}},
    {"a subject's directory removed",
     [](const testkit::TreeWriter& tree) { fs::remove_all(tree.Subject("5А", "Химия")); },
     {"Иванов Пётр Ильич | 5А | 2", "Петрова Анна Сергеевна | 5А | 1"}},
};

// GoogleTest finds this by argument-dependent lookup and prints the change by its description, not
// as raw bytes.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.what;
}

class ArchiveStaleness : public ::testing::TestWithParam<Change> {};

TEST_P(ArchiveStaleness, EverySearchShowsTheFilesAsTheyAre) {
    // The steps build on each other: index the tree, prove that the index is used, change the
    // files, then search in a new run, in the old one and in a last one. Without the proof that no
    // file was read, the later checks could pass with an index that never works.
    const Change& change = GetParam();
    ArchiveFixture fixture;
    WriteBefore(fixture.Tree());
    // Without the wait the files would be too fresh to be taken from the index, and the count of
    // files read below would not be 0.
    LetFilesSettle();
    Archive running(fixture.Dirs());
    ASSERT_EQ(Listed(running.Refresh()), kBefore);
    {
        // Nothing changed: the index answers alone, in a run of its own.
        Archive again(fixture.Dirs());
        ASSERT_EQ(Listed(again.Refresh()), kBefore);
        EXPECT_EQ(again.FilesRead(), 0);
    }
    change.make(fixture.Tree());
    // Refreshed before the running archive, which still holds what it saw before the change and
    // must notice the change by itself.
    Archive next(fixture.Dirs());
    EXPECT_EQ(Listed(next.Refresh()), change.expected) << "a new run";
    EXPECT_EQ(Listed(running.Refresh()), change.expected) << "the same run";
    // Once more from the index written meanwhile.
    Archive last(fixture.Dirs());
    EXPECT_EQ(Listed(last.Refresh()), change.expected) << "a run after";
}

INSTANTIATE_TEST_SUITE_P(Changes, ArchiveStaleness, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             // GoogleTest allows only letters, digits and underscores here: "the
                             // group's directory renamed" becomes "the_group_s_directory_renamed".
                             // The cast is needed because std::isalnum is undefined for negative
                             // char values.
                             std::string name;
                             for (const char* at = info.param.what; *at != '\0'; ++at) {
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             }
                             return name;
                         });

TEST(ArchiveSearch, AFileChangedJustNowIsReadAgainNextTime) {
    ArchiveFixture fixture;
    WriteBefore(fixture.Tree());
    Archive archive(fixture.Dirs());
    archive.Refresh();
    // One for each file from WriteBefore.
    EXPECT_EQ(archive.FilesRead(), 3);
    // Written within the file system's clock tick: a write right after could leave its signature as it is.
    archive.Refresh();
    // Again 3 and not 6, because the count covers the latest Refresh only.
    EXPECT_EQ(archive.FilesRead(), 3);
    LetFilesSettle();
    // The first call after the wait may still read the files, as the index was made while they
    // were fresh; only the second has to do without reading.
    archive.Refresh();
    archive.Refresh();
    EXPECT_EQ(archive.FilesRead(), 0);
}

TEST(ArchiveSearch, AFileEndingInPartOfARecordIsTrustedWhileItStaysAsItIs) {
    ArchiveFixture fixture;
    auto partial = testkit::TreeWriter::Concat({Person("Сидоров", "Олег", ""), Person("Петров", "Олег", "")});
    // Cuts into the second record, so Сидоров stays whole and Петров is left incomplete.
    partial.resize(partial.size() - 50);
    testkit::TreeWriter::WriteBytes(fixture.Tree().Subject("5А", "Физика") / "5.09.2024.res", partial);
    LetFilesSettle();
    // A temporary archive that is gone by the end of the statement; the next one can know the file
    // only from the index on disk.
    Archive(fixture.Dirs()).Refresh();
    Archive again(fixture.Dirs());
    EXPECT_EQ(Listed(again.Refresh()), (Lines{"Сидоров Олег  | 5А | 1"}));
    EXPECT_EQ(again.FilesRead(), 0);
}

// Every entry below a folder with its size and times.
std::vector<std::string> Snapshot(const fs::path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // lstat describes a link itself and not its target. The change time goes into the entry
        // too, so a file rewritten with its modification time restored would still show; the
        // access time is left out, since mere reading may move it.
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        entries.push_back(entry.path().string() + ' ' + std::to_string(info.st_size) + ' ' +
                          std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + ' ' +
                          std::to_string(info.st_ctim.tv_sec) + '.' + std::to_string(info.st_ctim.tv_nsec));
    }
    // Directory iteration has no set order, so two snapshots compare equal only when sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(ArchiveSearch, WritesNothingIntoTheDataTreeAndKeepsItsIndexInTheCache) {
    ArchiveFixture fixture;
    WriteBefore(fixture.Tree());
    // Taken after the tree is filled and before the first Archive exists, so any difference later
    // comes from the archive.
    const auto before = Snapshot(*fixture.Dirs().AppDir());
    Archive archive(fixture.Dirs());
    archive.Refresh();
    archive.Refresh();
    EXPECT_EQ(Snapshot(*fixture.Dirs().AppDir()), before);
    EXPECT_TRUE(fs::is_regular_file(fixture.IndexFile()));
    EXPECT_EQ(fixture.IndexFile().parent_path(), fixture.CacheDir() / "vedator");
}

TEST(ArchiveSearch, WorksWithoutAnIndexWhereTheCacheCannotBeMade) {
    ArchiveFixture fixture;
    WriteBefore(fixture.Tree());
    // A file where the cache directory should be: no one, root included, can make a directory below it.
    const fs::path blocked = fixture.CacheDir() / "file";
    testkit::TreeWriter::WriteBytes(blocked, {});
    // Must come after the fixture, whose constructor sets the variable too, and before the
    // Archive. The fixture's destructor restores the value from before the test.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((blocked / "cache").string()));
    Archive archive(fixture.Dirs());
    EXPECT_EQ(Listed(archive.Refresh()), kBefore);
    EXPECT_FALSE(archive.Indexed());
}

} // namespace
