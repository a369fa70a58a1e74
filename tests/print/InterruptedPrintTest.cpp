#include "print/PrinterTextDevice.h"

#include "testkit/Fixture.h"
#include "tests/print/TestSpooler.h"

#include <QCoreApplication>
#include <QProcess>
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

} // namespace
