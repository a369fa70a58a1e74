/*
 * Runs the CUPS clients and the PDF command-line tools as child processes and turns their text
 * output into job ids, queue names, page text and word positions for the print tests.
 * FromEnvironment has to come first: it sets CUPS_SERVER for this process, and later lpstat and
 * lpadmin calls reach the same scheduler by inheriting it through Run. Job documents, printed
 * files and the scheduler's pid are read straight from its directory, dir_. Answers are not kept
 * between calls, so two calls may see different states of a busy scheduler.
 */
#include "tests/print/TestSpooler.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace printtest {

// A client that cannot start, crashes or runs past 60 seconds gives the default result: exit code
// -1 and no output. Empty output alone therefore does not prove that there was nothing to list.
CommandResult Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

// The failure is not fatal: the caller still gets whatever was printed and goes on, so PdfPages,
// for example, returns 0 after a failed pdfinfo.
std::string RunOrFail(const QString& program, const QStringList& arguments) {
    const CommandResult result = Run(program, arguments);
    EXPECT_EQ(result.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
    return result.output;
}

// Both ways to get no value look alike except for skipReason: it is filled for a skip and left as
// it was when a failure is recorded. SKIP_WITHOUT_SPOOLER tells them apart with HasFailure().
std::optional<Spooler> Spooler::FromEnvironment(const char* variable, std::string& skipReason) {
    if (geteuid() != 0 && std::string_view(variable) == "CUPS_SERVER") {
        skipReason = "the scheduler with the cups-pdf queue runs only as root: CUPS runs that backend, which only "
                     "root may run, only from a scheduler run as root";
        return std::nullopt;
    }
    const QByteArray socket = qgetenv(variable);
    if (socket.isEmpty()) {
        skipReason = std::string(variable) + " is not set: run the print tests through ctest, which starts the "
                                             "scheduler";
        return std::nullopt;
    }
    // The tests and every client they start talk to this scheduler only.
    qputenv("CUPS_SERVER", socket);
    // The clients prefer a printer named in these variables to the scheduler's default, which
    // would hide the one SetDefault chose.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    const CommandResult running = Run(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (running.output != "scheduler is running\n") {
        ADD_FAILURE() << "no CUPS scheduler answers on " << socket.toStdString();
        return std::nullopt;
    }
    // cupsd.sock lies in DIR/run; cups-test-server keeps the rest in DIR.
    return Spooler(socket.toStdString(), fs::path(socket.toStdString()).parent_path().parent_path());
}

// A line starting "My-Queue-12 " gives 12: the greedy \S+ backs up to the last hyphen that has
// only digits between it and the space.
std::set<int> Spooler::JobIds() const {
    std::set<int> ids;
    static const QRegularExpression jobLine(QStringLiteral("^\\S+-(\\d+)\\s"), QRegularExpression::MultilineOption);
    const QString listing = QString::fromStdString(Run(QStringLiteral("lpstat"), {"-W", "all", "-o"}).output);
    for (auto match = jobLine.globalMatch(listing); match.hasNext();) {
        ids.insert(match.next().captured(1).toInt());
    }
    return ids;
}

// The space after the id keeps job 1 from matching the line of job 12. The queue's listing is
// taken before the ids, so a job that arrives in between is left out.
std::set<int> Spooler::JobsOf(const std::string& queue) const {
    std::set<int> ids;
    const std::string listing =
        Run(QStringLiteral("lpstat"), {"-W", "all", "-o", QString::fromStdString(queue)}).output;
    for (const int id : JobIds()) {
        if (listing.find(queue + "-" + std::to_string(id) + " ") != std::string::npos) {
            ids.insert(id);
        }
    }
    return ids;
}

bool Spooler::WaitUntilIdle(std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const CommandResult pending = Run(QStringLiteral("lpstat"), {"-W", "not-completed", "-o"});
        // The exit code counts too, because a client that failed also leaves the output empty.
        if (pending.exitCode == 0 && pending.output.empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Job 12 gives "d00012-001", the first document of that job. The path is only built; whether the
// file exists is not checked.
fs::path Spooler::JobDocument(int job) const {
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", job);
    return dir_ / "spool" / name;
}

std::optional<fs::path> Spooler::PdfOutput(int job) const {
    const std::string suffix = "-job_" + std::to_string(job) + ".pdf";
    for (const fs::path& file : OutputFiles()) {
        const std::string name = file.filename().string();
        // The size test comes first because the subtraction is unsigned and would wrap for a
        // shorter name. The suffix starts at "-job_", so job 2 does not match "-job_12.pdf".
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return file;
        }
    }
    return std::nullopt;
}

std::set<fs::path> Spooler::OutputFiles() const {
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(OutputDir())) {
        files.insert(entry.path());
    }
    return files;
}

// Gives 0 when the file cannot be read or holds no number. Check for that before kill(), where 0
// means the caller's own process group.
int Spooler::SchedulerPid() const {
    QFile file(QString::fromStdString((dir_ / "cupsd.pid").string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

std::set<std::string> Spooler::Queues() const {
    std::set<std::string> queues;
    static const QRegularExpression deviceLine(QStringLiteral("^device for (\\S+):"),
                                               QRegularExpression::MultilineOption);
    const QString listing = QString::fromStdString(Run(QStringLiteral("lpstat"), {"-v"}).output);
    for (auto match = deviceLine.globalMatch(listing); match.hasNext();) {
        queues.insert(match.next().captured(1).toStdString());
    }
    return queues;
}

void Spooler::RemoveAllQueues() const {
    for (const std::string& queue : Queues()) {
        RunOrFail(QStringLiteral("lpadmin"), {"-x", QString::fromStdString(queue)});
    }
}

void Spooler::AddDiscardingQueue(const std::string& name) const {
    // The -E has to follow -p: there it enables the queue and lets it accept jobs, while ahead of
    // it the same option asks for encryption.
    RunOrFail(QStringLiteral("lpadmin"), {"-p", QString::fromStdString(name), "-v", "file:///dev/null", "-m",
                                          "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd", "-E"});
}

void Spooler::SetDefault(const std::string& name) const {
    RunOrFail(QStringLiteral("lpadmin"), {"-d", QString::fromStdString(name)});
}

// Counts calls, not tests, so it may be called only once per test.
bool FirstPrintTestOfThisProcess() {
    static int started = 0;
    return ++started == 1;
}

std::string PdfText(const fs::path& pdf, int page) {
    QStringList arguments = {"-layout"};
    if (page > 0) {
        arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    }
    return RunOrFail(QStringLiteral("pdftotext"), arguments << QString::fromStdString(pdf.string()) << "-");
}

int PdfPages(const fs::path& pdf) {
    static const QRegularExpression pagesLine(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                              QRegularExpression::MultilineOption);
    const QString info =
        QString::fromStdString(RunOrFail(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())}));
    const auto match = pagesLine.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

std::optional<WordBox> FirstPageWord(const fs::path& pdf, const std::string& word) {
    static const QRegularExpression wordLine(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">(.*)</word>"));
    const QString boxes = QString::fromStdString(RunOrFail(
        QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", QString::fromStdString(pdf.string()), "-"}));
    // Captures 1 to 4 are the box and 5 is the text, which must equal the word entirely. Of
    // several equal words the first one listed is returned.
    for (auto match = wordLine.globalMatch(boxes); match.hasNext();) {
        const auto found = match.next();
        if (found.captured(5) == QString::fromStdString(word)) {
            return WordBox{found.captured(1).toDouble(), found.captured(2).toDouble(), found.captured(3).toDouble(),
                           found.captured(4).toDouble()};
        }
    }
    return std::nullopt;
}

} // namespace printtest
