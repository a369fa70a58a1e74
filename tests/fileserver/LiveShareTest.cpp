#include "live/LiveWindow.h"

#include "tests/fileserver/support/ShareTest.h"
#include "tests/live/LiveSupport.h"
#include "tests/live/writer/WrittenRecords.h"
#include "tests/support/FormDriver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using livetest::Rows;
using livetest::SortedRows;
using testkit::Cp;

namespace {

enum class Fault { Stopped, Hung };

class LiveShare : public ShareTest, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        serverFile = ServerTree().Results("5А", "Физика", "12.05.2004", {WrittenRecord(0), WrittenRecord(1)});
        MountShare();
    }

    bool ShowsTheServersFile(LiveWindow& window, int within) {
        return QTest::qWaitFor([&] { return Rows(window.Grid()) == SortedRows(livetest::RecordsIn(serverFile)); },
                               within);
    }

    fs::path serverFile;
};

} // namespace

// The window finds that no change is told over the share and asks; a writer on the server's side appends at
// random moments, some records in two halves; the server stops (or hangs) and comes back meanwhile. The
// window says it lost the server, keeps its rows and its thread free, and shows the whole file again after.
TEST_P(LiveShare, FollowsAWriterOnTheServerThroughItsLossAndReturn) {
    const auto file = Dirs().ResultFile(Cp("5А"), Cp("Физика"), Cp("12.05.2004"));
    ASSERT_TRUE(file);
    LiveWindow window(*file, {Cp("5А"), Cp("Физика"), Cp("12.05.2004")}, {.poll = 500ms});
    ShowAndActivate(window);
    EXPECT_TRUE(window.Polls()) << "FUSE tells no change made on the server";
    std::vector<std::vector<std::string>> seen;
    QObject::connect(&window, &LiveWindow::Shown, [&] { seen.push_back(Rows(window.Grid())); });
    ASSERT_TRUE(ShowsTheServersFile(window, 10000));

    {
        livetest::Writer writer(serverFile, 2, 12, 7, 150);
        ASSERT_TRUE(writer.Finished());
    }
    ASSERT_TRUE(ShowsTheServersFile(window, 10000));

    // The window's own thread is never held up by the share: a timer of its keeps ticking.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticks.start(20);
    GetParam() == Fault::Stopped ? share->StopServer() : share->HangServer();
    livetest::Append(serverFile, livetest::BytesOf({WrittenRecord(14), WrittenRecord(15)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.StateLine()->isVisible(); }, 30000));
    EXPECT_TRUE(window.StateLine()->text().startsWith(QStringLiteral("Нет связи с сервером")))
        << window.StateLine()->text().toStdString();
    EXPECT_EQ(Rows(window.Grid()).size(), 14u) << "the rows read before stay";
    ticks.stop();
    EXPECT_LT(longestGap, 1000) << "the window's thread waited on the share";

    GetParam() == Fault::Stopped ? share->StartServer() : share->ResumeServer();
    WaitUntilTheShareAnswers();
    EXPECT_TRUE(ShowsTheServersFile(window, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.StateLine()->isVisible(); }, 5000));

    const auto records = livetest::RecordsIn(serverFile);
    ASSERT_EQ(records.size(), 16u);
    for (const auto& rows : seen) {
        ASSERT_LE(rows.size(), records.size());
        EXPECT_EQ(rows, SortedRows({records.begin(), records.begin() + static_cast<std::ptrdiff_t>(rows.size())}));
    }
}

INSTANTIATE_TEST_SUITE_P(Server, LiveShare, ::testing::Values(Fault::Stopped, Fault::Hung),
                         [](const auto& info) { return info.param == Fault::Stopped ? "Stopped" : "Hung"; });
