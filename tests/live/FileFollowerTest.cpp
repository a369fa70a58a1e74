/*
 * Changes a real file step by step and checks what FileFollower tells of it, both with kernel
 * notices and with polling. Told is connected before Start, because the first look is made and
 * told within that call. After each change the test waits with Qt's event loop turning, which lets
 * the follower's notices and timers run. Told gathers the news into the list a receiver would
 * hold, and the tests compare that list with the records written.
 */
#include "live/FileFollower.h"

#include "live/ChangeNotice.h"
#include "testkit/Fixture.h"
#include "tests/live/LiveSupport.h"
#include "tests/live/writer/WrittenRecords.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using livetest::Append;
using livetest::BytesOf;
using testkit::TreeWriter;

namespace {

std::vector<std::byte> RecordBytes(int index) {
    return BytesOf({WrittenRecord(index)});
}

// The records the follower told of since the last reread, in order.
class Told {
public:
    // The lambda holds `this` and no context object ends the connection, so a Told must not be
    // copied, moved or let go while the follower may still emit.
    explicit Told(FileFollower& follower) {
        QObject::connect(&follower, &FileFollower::News, [this](const FileNews& news) {
            // News of a reread carries the whole list, other news only the added records. With {0,
            // 1} held, a reread bringing {5} leaves {5}, and a reread bringing nothing leaves the
            // list empty.
            if (news.reread) {
                records.clear();
            }
            records.insert(records.end(), news.records.begin(), news.records.end());
            last = news.state;
            ++count;
        });
    }
    // Waits for exactly this size, handling events meanwhile. A record told twice steps over the
    // size and the wait ends in false, so duplicates are caught as well as losses.
    bool WaitFor(std::size_t size, std::chrono::milliseconds within = 3s) {
        return QTest::qWaitFor([&] { return records.size() == size; }, static_cast<int>(within.count()));
    }

    std::vector<TResultRec> records;
    FileNews::State last = FileNews::State::Readable;
    int count = 0;
};

// Counts the running QTimer objects below the follower, nested children included; a timer not
// parented to it would go unseen.
int ActiveTimers(const FileFollower& follower) {
    int active = 0;
    for (const QTimer* timer : follower.findChildren<QTimer*>()) {
        active += timer->isActive() ? 1 : 0;
    }
    return active;
}

} // namespace

// Told by the kernel: a record appended shows without any timer running, before it and after.
TEST(FileFollower, OnALocalDiskChangesAreToldAndNoTimerRunsWhileTheFileStays) {
    testkit::TempDir tmp;
    // The checks below expect no polling, which holds only where the kernel reports changes.
    if (!KernelSeesChanges(tmp.Path())) {
        GTEST_SKIP() << "the temporary directory lies on a network file system";
    }
    const fs::path file = tmp.Path() / "test.res";
    TreeWriter::WriteBytes(file, RecordBytes(0));
    // The long wait for an incomplete record keeps its timer running until the rest is appended
    // further down.
    FileFollower follower(file, {.poll = 50ms, .incomplete = 5s});
    Told told(follower);
    follower.Start();
    EXPECT_FALSE(follower.Polls());
    EXPECT_EQ(told.records.size(), 1u) << "the first look is at once";
    EXPECT_EQ(ActiveTimers(follower), 0);

    Append(file, RecordBytes(1));
    ASSERT_TRUE(told.WaitFor(2));
    // Two poll periods pass before the count, so it is not taken in the middle of handling the
    // append.
    QTest::qWait(100);
    EXPECT_EQ(ActiveTimers(follower), 0);

    // Half a record: only the wait for the rest runs, and it stops once the record is whole.
    const auto third = RecordBytes(2);
    Append(file, {third.begin(), third.begin() + 7});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveTimers(follower) == 1; }, 2000));
    Append(file, {third.begin() + 7, third.end()});
    ASSERT_TRUE(told.WaitFor(3));
    EXPECT_EQ(ActiveTimers(follower), 0);
    EXPECT_EQ(told.records, (std::vector<TResultRec>{WrittenRecord(0), WrittenRecord(1), WrittenRecord(2)}));
}

// The watch follows the name: a file put in its place, removed and made again, its directory removed and
// made again, is followed on.
TEST(FileFollower, TheFileIsFollowedUnderItsNameThroughReplacementAndRemoval) {
    // The same steps run in both ways of noticing, each in a fresh directory, so that neither
    // starts from what the other left.
    for (const auto notice : {FileFollower::Notice::AsTheFileSystemAllows, FileFollower::Notice::Polling}) {
        testkit::TempDir tmp;
        const fs::path directory = tmp.Path() / "Физика";
        const fs::path file = directory / "test.res";
        TreeWriter::WriteBytes(file, RecordBytes(0));
        FileFollower follower(file, {.poll = 50ms}, notice);
        Told told(follower);
        follower.Start();
        // Taken from what the follower does and not from `notice`, since the first choice may also
        // end up polling.
        const std::string mode = follower.Polls() ? "polling" : "told";

        TreeWriter::WriteBytes(tmp.Path() / "new.res", BytesOf({WrittenRecord(5)}));
        // The rename puts another file under the name in one step, with no moment when the name is
        // missing. A watch tied to the old file would then hear nothing of the append that
        // follows.
        fs::rename(tmp.Path() / "new.res", file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.records == std::vector{WrittenRecord(5)}; }, 3000)) << mode;
        Append(file, RecordBytes(6));
        ASSERT_TRUE(told.WaitFor(2)) << mode << ": the new file is watched";

        fs::remove(file);
        // The removal must be told before the file is written again; done at once, the two could
        // look like a single replacement.
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.last == FileNews::State::Missing; }, 3000)) << mode;
        EXPECT_TRUE(told.records.empty());
        TreeWriter::WriteBytes(file, RecordBytes(7));
        ASSERT_TRUE(told.WaitFor(1)) << mode << ": a file made again is seen";
        Append(file, RecordBytes(8));
        ASSERT_TRUE(told.WaitFor(2)) << mode;

        // The directory goes along with the file, so a watch on either of them is lost and the
        // name has to be picked up again from further up.
        fs::remove_all(directory);
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.last == FileNews::State::Missing; }, 3000)) << mode;
        // WriteBytes makes the missing directory too. The longer limit leaves time for both the
        // directory and the file to be found.
        TreeWriter::WriteBytes(file, BytesOf({WrittenRecord(9), WrittenRecord(10)}));
        ASSERT_TRUE(told.WaitFor(2, 5s)) << mode << ": a directory made again is seen";
        EXPECT_EQ(told.records, (std::vector{WrittenRecord(9), WrittenRecord(10)})) << mode;
    }
}

TEST(FileFollower, ARecordLeftIncompleteIsToldOnceAfterTheWait) {
    testkit::TempDir tmp;
    const fs::path file = tmp.Path() / "test.res";
    TreeWriter::WriteBytes(file, RecordBytes(0));
    FileFollower follower(file, {.poll = 50ms, .incomplete = 300ms});
    Told told(follower);
    QSignalSpy stuck(&follower, &FileFollower::RecordStuck);
    follower.Start();

    // Completed within the wait: nothing to tell.
    const auto second = RecordBytes(1);
    // 60 of the 120 bytes, with the rest 100 ms later, well inside the 300 ms allowed.
    Append(file, {second.begin(), second.begin() + 60});
    QTest::qWait(100);
    Append(file, {second.begin() + 60, second.end()});
    ASSERT_TRUE(told.WaitFor(2));
    // Longer than the 300 ms wait counted from either piece, so a timer left running by mistake
    // would have fired by now.
    QTest::qWait(500);
    EXPECT_EQ(stuck.count(), 0);

    const auto third = RecordBytes(2);
    // One byte short of a whole record, the closest an incomplete one can come.
    Append(file, {third.begin(), third.begin() + 119});
    ASSERT_TRUE(stuck.wait(3000));
    EXPECT_EQ(stuck.front().front().toString(), QStringLiteral("Read beyond end of file"));
    // Over twice the wait, which gives a repeated report time to show itself.
    QTest::qWait(700);
    EXPECT_EQ(stuck.count(), 1) << "told once";

    // The record made whole at last shows; another one left incomplete is told of again.
    Append(file, {third.begin() + 119, third.end()});
    ASSERT_TRUE(told.WaitFor(3));
    const auto fourth = RecordBytes(3);
    // A single byte is enough to start the wait anew: the report given for the third record must
    // not silence the one for the fourth.
    Append(file, {fourth.begin(), fourth.begin() + 1});
    EXPECT_TRUE(QTest::qWaitFor([&] { return stuck.count() == 2; }, 3000));
}
