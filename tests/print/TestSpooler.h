#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

// A private CUPS scheduler that scripts/cups-test-server started for the print tests, and the command-line
// clients that look into it.
namespace printtest {

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout, UTF-8
};

// Runs a client in this process's environment (so with its CUPS_SERVER).
CommandResult Run(const QString& program, const QStringList& arguments);
// Same, recording a failure when the command does not succeed.
std::string RunOrFail(const QString& program, const QStringList& arguments);

class Spooler {
public:
    // The scheduler on the socket that the environment variable names. No value when the test cannot run
    // here, with the reason in skipReason: not root, or not started through ctest. A scheduler that should
    // be there and does not answer is a failure.
    static std::optional<Spooler> FromEnvironment(const char* variable, std::string& skipReason);

    const std::string& Socket() const { return socket_; }
    std::filesystem::path OutputDir() const { return dir_ / "out"; }

    std::set<int> JobIds() const; // every job of every queue, done or not
    std::set<int> JobsOf(const std::string& queue) const;
    // Waits until no job is pending or printing; false after the timeout.
    bool WaitUntilIdle(std::chrono::seconds timeout = std::chrono::seconds(30)) const;
    // The document as the program handed it to the spooler, kept after the job.
    std::filesystem::path JobDocument(int job) const;
    // What cups-pdf wrote for the job, if anything.
    std::optional<std::filesystem::path> PdfOutput(int job) const;
    std::set<std::filesystem::path> OutputFiles() const;

    // The scheduler's process, to stop and resume it.
    int SchedulerPid() const;

    std::set<std::string> Queues() const;
    void RemoveAllQueues() const;
    // A queue that throws its output away.
    void AddDiscardingQueue(const std::string& name) const;
    void SetDefault(const std::string& name) const;

private:
    Spooler(std::string socket, std::filesystem::path dir) : socket_(std::move(socket)), dir_(std::move(dir)) {}

    std::string socket_;
    std::filesystem::path dir_;
};

// The default printer is kept for a whole run, so each print test needs a process of its own, as CTest gives
// it. False for every test after the first in one process.
bool FirstPrintTestOfThisProcess();

// pdftotext -layout of a PDF file, or of one of its pages (from 1), UTF-8.
std::string PdfText(const std::filesystem::path& pdf, int page = 0);
// The page count pdfinfo reports; 0 when it reports none.
int PdfPages(const std::filesystem::path& pdf);

// Where pdftotext finds a word on the first page, in points from the page's top-left corner.
struct WordBox {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};
std::optional<WordBox> FirstPageWord(const std::filesystem::path& pdf, const std::string& word);

} // namespace printtest

// For a test fixture's SetUp: skips, with the reason, where the scheduler cannot run.
#define SKIP_WITHOUT_SPOOLER(spoolerOptional, variable)                                                                \
    do {                                                                                                               \
        if (!printtest::FirstPrintTestOfThisProcess()) {                                                               \
            GTEST_SKIP() << "print tests need a process each (the default printer is kept for the run); run them "     \
                            "through ctest";                                                                           \
        }                                                                                                              \
        std::string skipReason;                                                                                        \
        spoolerOptional = printtest::Spooler::FromEnvironment(variable, skipReason);                                   \
        if (!spoolerOptional) {                                                                                        \
            if (HasFailure()) {                                                                                        \
                return;                                                                                                \
            }                                                                                                          \
            GTEST_SKIP() << skipReason;                                                                                \
        }                                                                                                              \
    } while (false)
