/*
 * Calls Look by hand after each change to a file, with no timer or event loop, so the outcome
 * depends on the file alone. Look gives nothing when there is nothing to tell, only the added
 * records when the file still opens with what was read before, and the whole file marked as a
 * reread otherwise. FollowedFile carries what it has read from one Look to the next, so the order
 * of changes and looks within a test matters.
 */
#include "live/FollowedFile.h"

#include "testkit/Fixture.h"
#include "tests/live/LiveSupport.h"
#include "tests/live/writer/WrittenRecords.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using livetest::Append;
using livetest::BytesOf;
using testkit::TreeWriter;

namespace {

// Records by consecutive index: Written(2, 2) is records 2 and 3. A count of zero gives none.
std::vector<TResultRec> Written(int first, int count) {
    std::vector<TResultRec> records;
    for (int i = first; i < first + count; ++i) {
        records.push_back(WrittenRecord(i));
    }
    return records;
}

// A change whose size may stay: its time is made to differ, as a later write's would.
void Touch(const fs::path& file) {
    // Call it after the write, which sets the time itself. A rewrite of equal size may fall within
    // the same tick of the file system's clock and would then look like no change at all.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
}

} // namespace

TEST(FollowedFile, ReadsOnlyWhatWasAppendedAndWaitsForWholeRecords) {
    testkit::TempDir tmp;
    const fs::path file = tmp.Path() / "test.res";
    TreeWriter::WriteBytes(file, BytesOf(Written(0, 2)));
    FollowedFile followed(file);

    // The first look has nothing to compare with, so the whole file comes as a reread.
    auto news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_TRUE(news->reread);
    EXPECT_EQ(news->state, FileNews::State::Readable);
    EXPECT_EQ(news->records, Written(0, 2));
    EXPECT_FALSE(followed.Look()) << "nothing changed";

    const auto third = BytesOf(Written(2, 1));
    Append(file, {third.begin(), third.begin() + 50});
    EXPECT_FALSE(followed.Look()) << "half a record shows nothing";
    // The 50 bytes are noted though nothing is told. RecordsEnd stays at 2 × 120 = 240, behind the
    // last whole record, so the next read can start at a record's beginning.
    EXPECT_EQ(followed.PendingBytes(), 50u);
    EXPECT_EQ(followed.RecordsEnd(), 240);

    Append(file, {third.begin() + 50, third.end()});
    const auto fourth = BytesOf(Written(3, 1));
    Append(file, fourth);
    news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_FALSE(news->reread);
    // The 70 missing bytes and the 120 of the next record are both there by now, so one look
    // brings records 2 and 3 together.
    EXPECT_EQ(news->records, Written(2, 2));
    EXPECT_EQ(followed.PendingBytes(), 0u);
    EXPECT_FALSE(followed.Look());
}

// Whatever happens to the file other than appending is read again whole, unless what was read before still
// opens it; then only the rest is news.
TEST(FollowedFile, WhatChangedOtherThanByAppendingIsReadAgainWhole) {
    // One change to a file of three records already read, with what the next Look should give.
    // `beside` is a free path in the same directory, for a change that replaces the file by
    // renaming.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& beside)> change;
        bool reread;
        std::vector<TResultRec> news; // nothing at all when empty and not reread
    };
    const auto replaceWith = [](const std::vector<TResultRec>& records) {
        // The records are captured by value: the argument is a temporary that is gone by the time
        // the case runs.
        return [records](const fs::path& file, const fs::path& beside) {
            TreeWriter::WriteBytes(beside, BytesOf(records));
            fs::rename(beside, file);
        };
    };
    // A record of the same size with other contents, so a rewrite using it leaves the file's
    // length as it was.
    const auto changed = [](int index) {
        TResultRec record = WrittenRecord(index);
        record.Mark = 99;
        return record;
    };
    // Each case starts from records 0 to 2, 360 bytes. Cut to 120 bytes, the file holds record 0
    // alone and is reread. Replaced by records 0 to 3, it still opens with the three known ones,
    // so only record 3 is news.
    const std::vector<Case> cases = {
        {"shrunk", [](const fs::path& file, const fs::path&) { fs::resize_file(file, 120); }, true, Written(0, 1)},
        {"replaced by other records", replaceWith(Written(5, 2)), true, Written(5, 2)},
        {"replaced by the same records and one more", replaceWith(Written(0, 4)), false, Written(3, 1)},
        {"replaced by the same records", replaceWith(Written(0, 3)), false, {}},
        {"first record rewritten in place",
         [&](const fs::path& file, const fs::path&) {
             TreeWriter::WriteBytes(file, BytesOf({changed(0), WrittenRecord(1), WrittenRecord(2)}));
             // The file is still 360 bytes long, so its time is what shows that it changed.
             Touch(file);
         },
         true,
         {changed(0), WrittenRecord(1), WrittenRecord(2)}},
        {"middle record rewritten in place",
         [&](const fs::path& file, const fs::path&) {
             // The first and last records stay the same, so comparing only the ends of what was
             // read would miss this one.
             TreeWriter::WriteBytes(file, BytesOf({WrittenRecord(0), changed(1), WrittenRecord(2)}));
             Touch(file);
         },
         true,
         {WrittenRecord(0), changed(1), WrittenRecord(2)}},
        {"last record rewritten while the file grew",
         [&](const fs::path& file, const fs::path&) {
             // Growth to 480 bytes looks like an append, but record 2 is no longer the one read
             // before, so giving record 3 alone would leave a stale row. The new size shows the
             // change without Touch.
             TreeWriter::WriteBytes(file, BytesOf({WrittenRecord(0), WrittenRecord(1), changed(2), WrittenRecord(3)}));
         },
         true,
         {WrittenRecord(0), WrittenRecord(1), changed(2), WrittenRecord(3)}},
        {"only its time changed", [](const fs::path& file, const fs::path&) { Touch(file); }, false, {}},
    };
    for (const Case& c : cases) {
        testkit::TempDir tmp;
        const fs::path file = tmp.Path() / "test.res";
        TreeWriter::WriteBytes(file, BytesOf(Written(0, 3)));
        FollowedFile followed(file);
        // This look sets what the file is compared with after the change.
        ASSERT_TRUE(followed.Look());
        c.change(file, tmp.Path() / "new.res");
        const auto news = followed.Look();
        // No reread and no records means no news at all, not news with an empty list.
        if (!c.reread && c.news.empty()) {
            EXPECT_FALSE(news) << c.what;
            continue;
        }
        ASSERT_TRUE(news) << c.what;
        EXPECT_EQ(news->reread, c.reread) << c.what;
        EXPECT_EQ(news->records, c.news) << c.what;
        EXPECT_FALSE(followed.Look()) << c.what << ": read once";
    }
}

TEST(FollowedFile, ARemovedFileShowsEmptyUntilItComesBackAndOneOutOfReachKeepsWhatWasRead) {
    testkit::TempDir tmp;
    const fs::path file = tmp.Path() / "test.res";
    FollowedFile followed(file);
    auto news = followed.Look();
    ASSERT_TRUE(news) << "the first look tells even of a missing file";
    EXPECT_EQ(news->state, FileNews::State::Missing);

    TreeWriter::WriteBytes(file, BytesOf(Written(0, 2)));
    news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->state, FileNews::State::Readable);
    EXPECT_EQ(news->records, Written(0, 2));

    fs::remove(file);
    news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->state, FileNews::State::Missing);
    EXPECT_TRUE(news->reread);
    // An empty list with the reread mark tells the receiver to drop its rows.
    EXPECT_TRUE(news->records.empty());
    EXPECT_FALSE(followed.Look()) << "told once";

    TreeWriter::WriteBytes(file, BytesOf(Written(0, 1)));
    news = followed.Look();
    ASSERT_TRUE(news);
    // The removal also emptied what had been read, so record 0 is told anew although it had been
    // told before.
    EXPECT_TRUE(news->reread) << "a file come back is read whole";
    EXPECT_EQ(news->records, Written(0, 1));

    // A directory in its place cannot be read as a file, even by root: out of reach, the rows kept.
    fs::remove(file);
    fs::create_directory(file);
    news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->state, FileNews::State::Unreachable);
    // Without the reread mark the receiver keeps its rows, unlike after a removal.
    EXPECT_FALSE(news->reread);
    EXPECT_FALSE(news->reason.isEmpty());
    EXPECT_FALSE(followed.Look()) << "told once";

    fs::remove(file);
    TreeWriter::WriteBytes(file, BytesOf(Written(0, 2)));
    news = followed.Look();
    ASSERT_TRUE(news);
    EXPECT_EQ(news->state, FileNews::State::Readable);
    EXPECT_FALSE(news->reread) << "what was read still opens the file";
    // Record 0 was kept through the time out of reach and still opens the file, so only record 1
    // is new.
    EXPECT_EQ(news->records, Written(1, 1));
}
