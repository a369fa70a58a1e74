#include "app/SignalShutdown.h"

#include "admin/DeleteDir.h"
#include "admin/DeleteDirSeam.h"
#include "export/NamedTemporaries.h"
#include "testkit/Fixture.h"
#include "ui/BusyScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kChildVariable = "VEDATOR_SIGNAL_CHILD";
constexpr const char* kHolding = "holding";

// A child of this test executable running one named case; what it says on standard output is collected.
class Child {
public:
    Child(const QString& test, const QString& argument) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), argument);
        process_.setProcessEnvironment(environment);
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool WaitUntilSaid(const char* what) {
        while (!said_.contains(what) && process_.waitForReadyRead(30000)) {
            said_ += process_.readAllStandardOutput();
        }
        return said_.contains(what);
    }
    // Sends the signal; the time until the child ended, or -1 when it did not within 30 s.
    qint64 SignalAndTimeTheEnd(int signal) {
        QElapsedTimer ending;
        ending.start();
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        if (!process_.waitForFinished(30000)) {
            return -1;
        }
        return ending.elapsed();
    }
    QProcess& Process() { return process_; }

private:
    QProcess process_;
    QByteArray said_;
};

QString CurrentTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(info->name());
}

// A handler that lets the event loop run while it works (as a busy one does, to repaint) is not cut short: the
// windows close once it has ended.
TEST(SignalShutdown, WaitsForABusyHandlerBeforeClosingTheWindows) {
    // In a child: a program that caught a signal ends within seconds, and this process must not.
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        Child child(CurrentTest(), QStringLiteral("1"));
        ASSERT_TRUE(child.Process().waitForFinished(30000));
        EXPECT_EQ(child.Process().exitCode(), 0) << child.Process().readAllStandardOutput().toStdString();
        return;
    }
    SignalShutdown::CatchSignals();
    QWidget mainWindow;
    mainWindow.show();
    SignalShutdown shutdown(mainWindow);
    bool shownWhileBusy = false;
    QTimer::singleShot(0, [&] {
        const BusyScope busy;
        std::raise(SIGTERM);
        QElapsedTimer working;
        working.start();
        while (working.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        shownWhileBusy = mainWindow.isVisible();
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });

    const int status = QCoreApplication::exec();

    EXPECT_TRUE(shownWhileBusy);
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(shutdown.Signal(), SIGTERM);
    EXPECT_EQ(status, 128 + SIGTERM);
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

// The child's side: the main window with SignalShutdown as the program has them, and `hold` run from the event
// loop once it says kHolding.
[[noreturn]] void RunHolding(const std::function<void()>& hold) {
    SignalShutdown::CatchSignals();
    QWidget mainWindow;
    mainWindow.show();
    SignalShutdown shutdown(mainWindow);
    QTimer::singleShot(0, [&] {
        std::cout << kHolding << std::endl;
        hold();
    });
    const int status = QCoreApplication::exec();
    ::_exit(shutdown.Signal() != 0 ? 128 + shutdown.Signal() : status);
}

// Work that never lets the event loop run (a read from a file server that hangs, say) does not keep the
// program past a logout's few seconds.
TEST(SignalShutdown, EndsWithinSecondsWhateverHoldsTheProgram) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        RunHolding([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
    }
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        Child child(CurrentTest(), QStringLiteral("1"));
        ASSERT_TRUE(child.WaitUntilSaid(kHolding));
        const qint64 endedMs = child.SignalAndTimeTheEnd(signal);
        ASSERT_GE(endedMs, 0) << "still running 30 s after the signal";
        EXPECT_LT(endedMs, 3000);
        EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.Process().exitCode(), 128 + signal);
        EXPECT_TRUE(child.Process().readAllStandardError().contains("vedator: ending in the middle of work"));
    }
}

// A file being saved under a name of its own (onto a share, which keeps no file without one) when the program
// has to end in the middle of the save is removed first, open as it is; an earlier file stays. So is the scratch
// folder of the spreadsheet library, with a file it has just made and not yet unlinked.
TEST(SignalShutdown, EndingInTheMiddleOfASaveLeavesNoNamedFileBehind) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        const QByteArray path = qgetenv(kChildVariable);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        named_temporaries::Add(path.constData());
        const QByteArray scratch = path + "-scratch";
        named_temporaries::AddFolder(scratch.constData());
        ::mkdir(scratch.constData(), 0700);
        std::ofstream(scratch.toStdString() + "/tmp.Ab12Cd34Ef") << "part";
        RunHolding([fd] {
            [[maybe_unused]] const ssize_t written = ::write(fd, "half", 4);
            std::this_thread::sleep_for(std::chrono::seconds(30));
        });
    }
    const testkit::TempDir folder;
    std::ofstream(folder.Path() / "итог.pdf") << "earlier";
    const std::filesystem::path hidden = folder.Path() / ".итог.pdf.Ab12Cd";
    Child child(CurrentTest(), QString::fromStdString(hidden.string()));
    ASSERT_TRUE(child.WaitUntilSaid(kHolding));
    ASSERT_TRUE(std::filesystem::exists(hidden));
    ASSERT_GE(child.SignalAndTimeTheEnd(SIGTERM), 0) << "still running 30 s after the signal";
    EXPECT_EQ(child.Process().exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(hidden));
    EXPECT_FALSE(std::filesystem::exists(hidden.string() + "-scratch"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "итог.pdf"));
}

// A deletion at work when the signal comes finishes the entry it is at, however long that takes, and stops
// there: the program ends with the rest of the tree in place. Each step here takes as long as a slow file
// server's.
TEST(SignalShutdown, ADeletionAtWorkFinishesItsCurrentEntryAndStops) {
    constexpr auto kStep = std::chrono::milliseconds(3000);
    if (const QString group = qEnvironmentVariable(kChildVariable); !group.isEmpty()) {
        delete_dir_seam::beforeStep = [&](delete_dir_seam::Step step, const std::filesystem::path& entry) {
            if (step == delete_dir_seam::Step::Unlink) {
                std::cout << kHolding << ' ' << entry.filename().string() << std::endl;
                if (entry.filename() == "02.09.2004.res") {
                    std::this_thread::sleep_for(kStep);
                }
            }
            return true;
        };
        RunHolding([group] {
            const BusyScope busy;
            DeleteDir(group.toStdString());
        });
    }
    const testkit::TempDir tmp;
    const std::filesystem::path group = tmp.Path() / "5А";
    const testkit::TreeWriter tree(tmp.Path());
    for (const char* date : {"01.09.2004", "02.09.2004", "03.09.2004", "04.09.2004"}) {
        testkit::TreeWriter::WriteBytes(group / (std::string(date) + ".res"), {});
    }
    Child child(CurrentTest(), QString::fromStdString(group.string()));
    // The signal comes while the second file's step is at work, longer than the program's ending may take.
    ASSERT_TRUE(child.WaitUntilSaid("holding 02.09.2004.res"));
    const qint64 endedMs = child.SignalAndTimeTheEnd(SIGTERM);
    ASSERT_GE(endedMs, 0) << "still running 30 s after the signal";
    EXPECT_EQ(child.Process().exitCode(), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(group / "01.09.2004.res"));
    EXPECT_FALSE(std::filesystem::exists(group / "02.09.2004.res")) << "the entry at work was not finished";
    EXPECT_TRUE(std::filesystem::exists(group / "03.09.2004.res"));
    EXPECT_TRUE(std::filesystem::exists(group / "04.09.2004.res"));
}

} // namespace
