#include "print/PrinterTextDevice.h"

#include "app/AppWindows.h"
#include "app/MainFrmUnt.h"
#include "app/SignalShutdown.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/print/TestSpooler.h"
#include "tests/support/FormDriver.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildVariable = "VEDATOR_PRINT_UNTIL_KILLED";
constexpr const char* kPainting = "painting";

// The child: a print long enough to be killed in the middle, saying when its pages are being painted.
void PrintUntilKilled() {
    const std::vector<std::string> lines(100000, std::string(120, 'x'));
    PrintFeedback feedback;
    feedback.pagePainted = [](std::size_t pages, double) {
        if (pages == 3) {
            std::cout << kPainting << std::endl;
        }
    };
    PrintLines(lines, QPageLayout::Portrait, feedback);
}

std::vector<fs::path> Everything(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        found.push_back(entry.path());
    }
    return found;
}

// As when a logout ends the session in the middle of a print: the process gets SIGTERM.
TEST(InterruptedPrint, AProcessKilledMidPrintLeavesNothingOfTheDocumentInTheTemporaryFolder) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        PrintUntilKilled();
        return;
    }
    std::optional<printtest::Spooler> spooler;
    SKIP_WITHOUT_SPOOLER(spooler, "VEDATOR_EMPTY_CUPS_SERVER");
    spooler->RemoveAllQueues();
    const std::string queue = "Interrupted" + std::to_string(::getpid());
    spooler->AddDiscardingQueue(queue);
    spooler->SetDefault(queue);

    const testkit::TempDir tmp;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.Path().string()));
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InterruptedPrint.") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains(kPainting) && child.waitForReadyRead(30000)) {
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains(kPainting)) << said.toStdString();
    EXPECT_EQ(Everything(tmp.Path()), std::vector<fs::path>{}) << "while printing";

    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the print ended before it was killed";
    EXPECT_EQ(Everything(tmp.Path()), std::vector<fs::path>{}) << "after the kill";
    spooler->RemoveAllQueues();
}

constexpr const char* kWindowsChildVariable = "VEDATOR_PRINT_FROM_THE_WINDOWS";
constexpr const char* kPrinting = "printing";
constexpr const char* kPrintReturned = "print returned";
constexpr int kPeople = 200000;

// The child: the program's windows over the tree the variable names, as the program starts them; in the report
// window the test of kPeople people is chosen and "Печать" pressed, saying so. Ends as the program does.
[[noreturn]] void PrintFromTheWindows(const fs::path& appDir) {
    SignalShutdown::CatchSignals();
    AppWindows windows(DataDirs::At(appDir));
    SignalShutdown shutdown(windows.MainForm);
    ShowAndActivate(windows.MainForm);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { // in the report window's own loop
            TReportForm& report = *windows.ReportForm;
            Activate(report);
            ChooseTest(report, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("12.05.2004"));
            std::cout << kPrinting << std::endl;
            QTest::mouseClick(report.PrnBtn, Qt::LeftButton);
            std::cout << kPrintReturned << std::endl;
        });
        QTest::mouseClick(windows.MainForm.RepBtn, Qt::LeftButton);
    });
    const int status = QApplication::exec();
    std::cout.flush();
    ::_exit(shutdown.Signal() != 0 ? 128 + shutdown.Signal() : status);
}

// A logout in the middle of a long print: the program gets SIGTERM and must be gone within a few seconds, the
// print cancelled (a job begun at the spooler too), nothing of it left behind.
TEST(InterruptedPrint, ASignalCancelsALongPrintAndTheProgramEndsWithinThreeSeconds) {
    if (const QString appDir = qEnvironmentVariable(kWindowsChildVariable); !appDir.isEmpty()) {
        PrintFromTheWindows(appDir.toStdString());
    }
    std::optional<printtest::Spooler> spooler;
    SKIP_WITHOUT_SPOOLER(spooler, "VEDATOR_EMPTY_CUPS_SERVER");
    spooler->RemoveAllQueues();
    const std::string queue = "Ending" + std::to_string(::getpid());
    spooler->AddDiscardingQueue(queue);
    spooler->SetDefault(queue);

    const testkit::TempDir app;
    testkit::TreeWriter(app.Path())
        .Results("5А", "Физика", "12.05.2004", std::vector<TResultRec>(kPeople, testkit::Person("Антонов")));
    const testkit::TempDir tmp;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.Path().string()));
    environment.insert(QString::fromLatin1(kWindowsChildVariable), QString::fromStdString(app.Path().string()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=InterruptedPrint.") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains(kPrinting) && child.waitForReadyRead(60000)) {
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains(kPrinting)) << said.toStdString() << child.readAllStandardError().toStdString();
    QThread::msleep(2000);
    child.waitForReadyRead(0);
    said += child.readAllStandardOutput();
    ASSERT_FALSE(said.contains(kPrintReturned)) << "the print ended before the signal";

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(30000);
    const qint64 endingMs = ending.elapsed();
    ASSERT_TRUE(ended);
    said += child.readAllStandardOutput();
    const std::string stderrText = child.readAllStandardError().toStdString();
    EXPECT_LT(endingMs, 3000) << stderrText;
    EXPECT_TRUE(said.contains(kPrintReturned)) << "the print's handler did not return";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 128 + SIGTERM);
    // It ended because the print stopped, not because it was cut off in the middle of it.
    EXPECT_EQ(stderrText.find("ending in the middle of work"), std::string::npos) << stderrText;

    EXPECT_TRUE(spooler->WaitUntilIdle(std::chrono::seconds(2))) << "a job was left at the spooler";
    EXPECT_EQ(Everything(tmp.Path()), std::vector<fs::path>{});
    spooler->RemoveAllQueues();
}

} // namespace
