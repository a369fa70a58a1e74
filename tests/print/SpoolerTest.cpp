#include "print/Spooler.h"

#include "print/PdfPages.h"
#include "print/PrintCancel.h"
#include "testkit/Fixture.h"
#include "tests/print/TestSpooler.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// The spooler connection reads the document with read(); the test executable is linked with -Wl,--wrap=read, so
// that a test can act at the very moment the document is first read, after the spooler took the job: stop the
// spooler there, fail the read, or cancel the prints. Nothing else times a fault as exactly.
extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);

namespace {

std::mutex hookMutex;
int hookedFd = -1;
// Returns false to make the read fail.
std::function<bool()> atFirstRead;

void OnFirstRead(int fd, std::function<bool()> action) {
    const std::lock_guard lock(hookMutex);
    hookedFd = fd;
    atFirstRead = std::move(action);
}

} // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    std::function<bool()> action;
    {
        const std::lock_guard lock(hookMutex);
        if (fd == hookedFd) {
            hookedFd = -1;
            action = std::move(atFirstRead);
        }
    }
    if (action && !action()) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, buffer, count);
}

namespace {

using Clock = std::chrono::steady_clock;

// The spooler that the tests stop (SIGSTOP) and resume, with a queue that throws its output away, asked directly
// for that queue, and a short PDF document to hand it.
class SpoolerCalls : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SPOOLER(spooler_, "VEDATOR_STALLED_CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray::fromStdString(spooler_->Socket()));
        spooler_->RemoveAllQueues();
        queue_ = "Calls" + std::to_string(::getpid());
        spooler_->AddDiscardingQueue(queue_);
        pid_ = spooler_->SchedulerPid();
        ASSERT_GT(pid_, 0);
        const fs::path file = tmp_.Path() / "document.pdf";
        {
            QFile out(QString::fromStdString(file.string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_TRUE(WriteLinesPdf(std::vector<std::string>{"x"}, out, FallbackPage()));
        }
        document_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(document_, 0);
    }
    void TearDown() override {
        resumerDone_ = true;
        if (resumer_.joinable()) {
            resumer_.join();
        }
        if (spooler_) {
            ::kill(pid_, SIGCONT);
            spooler_->RemoveAllQueues();
        }
        if (document_ >= 0) {
            ::close(document_);
        }
    }

    // SubmitPdf on a connection of its own, and how long it took.
    std::pair<bool, Clock::duration> Submit() {
        const auto started = Clock::now();
        const auto connection = SpoolerConnection::Open();
        const bool taken = connection && connection->SubmitPdf(QString::fromStdString(queue_), document_);
        return {taken, Clock::now() - started};
    }
    // Resumes the scheduler after `pause`, from another thread.
    void ResumeAfter(std::chrono::milliseconds pause) {
        resumer_ = std::thread([this, pause] {
            const auto due = Clock::now() + pause;
            while (!resumerDone_ && Clock::now() < due) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(pid_, SIGCONT);
        });
    }
    bool NoJobLeft() const { return spooler_->WaitUntilIdle(std::chrono::seconds(5)); }

    std::optional<printtest::Spooler> spooler_;
    std::string queue_;
    int pid_ = 0;
    testkit::TempDir tmp_;
    int document_ = -1;
    std::atomic<bool> resumerDone_ = false;
    std::thread resumer_;
};

// Each stretch of silence counts against the deadline only as a whole: a spooler that is silent for a second,
// five times its poll, in the middle of taking the document, takes the job.
TEST_F(SpoolerCalls, ASpoolerSilentForASecondStillTakesTheDocument) {
    OnFirstRead(document_, [this] {
        ResumeAfter(std::chrono::milliseconds(1000));
        return ::kill(pid_, SIGSTOP) == 0;
    });
    const auto [taken, took] = Submit();
    EXPECT_TRUE(taken);
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_TRUE(spooler_->WaitUntilIdle());
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u);
}

// A spooler that stops answering while it takes the document is not asked again, to cancel the job, with a fresh
// deadline: the call fails within its one deadline.
TEST_F(SpoolerCalls, AStallWhileTheDocumentIsHandedOverFailsWithinOneDeadline) {
    OnFirstRead(document_, [this] { return ::kill(pid_, SIGSTOP) == 0; });
    ResumeAfter(std::chrono::seconds(20)); // should the call hang, the test fails instead
    const auto [taken, took] = Submit();
    ::kill(pid_, SIGCONT);
    EXPECT_FALSE(taken);
    EXPECT_GE(took, kSpoolerDeadline);
    EXPECT_LT(took, kSpoolerDeadline + std::chrono::milliseconds(1500));
}

// A document the spooler never gets whole (its reading fails here, after the job was begun) leaves no job
// waiting there for it.
TEST_F(SpoolerCalls, ADocumentThatCannotBeHandedOverLeavesNoJob) {
    OnFirstRead(document_, [] { return false; });
    EXPECT_FALSE(Submit().first);
    EXPECT_TRUE(NoJobLeft());
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u) << "the job was never begun";
}

// Prints cancelled while the document is handed over (the program is ending): the call fails at once and the
// job it began is cancelled at the spooler.
TEST_F(SpoolerCalls, PrintsCancelledWhileTheDocumentIsHandedOverLeaveNoJob) {
    OnFirstRead(document_, [] {
        CancelAllPrints();
        return true;
    });
    const auto [taken, took] = Submit();
    EXPECT_FALSE(taken);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_TRUE(NoJobLeft());
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u) << "the job was never begun";
    // And every print after that fails before it asks the spooler anything.
    EXPECT_FALSE(Submit().first);
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u);
}

} // namespace
