// From the press of "Печать" to the job in the spooler's hands, for a report of 10^4 rows, against a floor
// that paints the same lines with QPdfWriter into a file and hands that file to the spooler with one call of
// its library. Both print to a private scheduler (scripts/cups-test-server) on a queue that holds every job,
// so that no filter runs meanwhile. Without root or the scheduler nothing is registered, and the reason is told.
#include "bench/LoadedGrid.h"
#include "bench/QuietCommand.h"
#include "bench/ReportText.h"
#include "bench/SideBySide.h"
#include "report/PrintReport.h"
#include "text/Cp1251.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <cstdio>
#include <cups/cups.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kQueue = "Bench";

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return out;
}

// A private scheduler for the run of the program, with one holding queue as the default.
class Scheduler {
public:
    static Scheduler& Get() {
        static Scheduler scheduler;
        return scheduler;
    }

    std::optional<std::string> WhyNone() const { return why_; }
    const fs::path& Dir() const { return dir_; }

    void PurgeJobs() const { RunQuietly({"cancel", "-a", "-x", kQueue}, CommandErrors::Dropped); }

    // The documents of the jobs the queue holds.
    std::vector<fs::path> Documents() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_ / "spool")) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name[0] == 'd' && name.ends_with("-001")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    ~Scheduler() {
        if (!dir_.empty()) {
            RunQuietly({kScript, "stop", dir_.string()}, CommandErrors::Dropped);
            std::error_code ignored;
            fs::remove_all(dir_.parent_path(), ignored);
        }
    }

private:
    static constexpr const char* kScript = VEDATOR_SOURCE_DIR "/scripts/cups-test-server";

    Scheduler() {
        if (::geteuid() != 0) {
            why_ = "the private print scheduler must run as root";
            return;
        }
        if (::access("/usr/sbin/cupsd", X_OK) != 0) {
            why_ = "no cupsd";
            return;
        }
        char pattern[] = "/tmp/vedator-print-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            why_ = "no temporary folder";
            return;
        }
        dir_ = fs::path(pattern) / "cups";
        ::setenv("CUPS_SERVER", (dir_ / "run" / "cups.sock").c_str(), 1);
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
        if (!RunQuietly({kScript, "start", dir_.string(), "--no-queue"}, CommandErrors::Dropped) ||
            !RunQuietly({"lpadmin", "-p", kQueue, "-v", "file:///dev/null", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd",
                         "-E", "-o", "job-hold-until-default=indefinite"},
                        CommandErrors::Dropped) ||
            !RunQuietly({"lpadmin", "-d", kQueue}, CommandErrors::Dropped)) {
            why_ = "the private print scheduler did not start";
        }
    }

    fs::path dir_;
    std::optional<std::string> why_;
};

// Presses the OK of any message box: a print that fails must not wait for a user.
class MessageCloser {
public:
    MessageCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                failed = true;
                box->buttons().front()->click();
            }
        });
        timer_.start(50);
    }
    bool failed = false;

private:
    QTimer timer_;
};

// The floor: the lines painted top-down at the same resolution in the same font, a text line advancing by the
// font's height + 2, an empty one by its 8 points, a page ending once a line ends below the page height less
// twice its advance; the file then handed to the queue.
class Floor {
public:
    Floor(const std::vector<std::string>& lines, fs::path file) : file_(std::move(file)) {
        for (const std::string& line : lines) {
            lines_.push_back(DecodeCp1251(line));
        }
    }

    bool operator()() const {
        QFile out(QString::fromStdString(file_.string()));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        {
            QPdfWriter pdf(&out);
            pdf.setResolution(1200);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QFont font(QStringLiteral("MS Sans Serif"));
            font.setPointSize(8);
            font.setKerning(false);
            font.setStyleStrategy(QFont::PreferNoShaping);
            QPainter painter(&pdf);
            painter.setFont(font);
            const QFontMetrics metrics(font, &pdf);
            const int text = metrics.height() + 2;
            const int empty = (8 * 1200 + 36) / 72;
            const int height = pdf.pageLayout().paintRectPixels(1200).height();
            const int ascent = metrics.ascent();
            int y = 0;
            bool pageEnded = false;
            for (const QString& line : lines_) {
                if (pageEnded) {
                    pdf.newPage();
                    pageEnded = false;
                }
                const int advance = line.isEmpty() ? empty : text;
                if (!line.isEmpty()) {
                    painter.drawText(QPointF(0, y + ascent), line);
                }
                y += advance;
                if (y > height - 2 * (line.isEmpty() ? 0 : advance)) {
                    pageEnded = true;
                    y = 0;
                }
            }
        }
        out.close();
        return cupsPrintFile2(CUPS_HTTP_DEFAULT, kQueue, file_.c_str(), nullptr, 0, nullptr) != 0;
    }

private:
    std::vector<QString> lines_;
    fs::path file_;
};

std::string TextOf(const fs::path& pdf) {
    return Output("pdftotext -layout '" + pdf.string() + "' -");
}

void PressPrint(benchmark::State& state) {
    const Scheduler& scheduler = Scheduler::Get();
    TextGridModel grid(kResultColumns);
    bench::LoadPeople(grid, static_cast<std::size_t>(state.range(0)));
    const Floor floor(bench::ReportLinesOf(grid), scheduler.Dir().parent_path() / "floor.pdf");
    MessageCloser closer;
    auto ours = [&] { PrintReport(grid, bench::kGroup, bench::kSubject, bench::kDate); };

    // Both must hand over one job of the same text on the same pages.
    std::string texts[2];
    for (int side = 0; side < 2; ++side) {
        scheduler.PurgeJobs();
        const bool handed = side == 0 ? (ours(), !closer.failed) : floor();
        const auto documents = scheduler.Documents();
        if (!handed || documents.size() != 1) {
            state.SkipWithError(side == 0 ? "the print gave no job" : "the floor gave no job");
            return;
        }
        texts[side] = TextOf(documents.front());
    }
    if (texts[0].empty() || texts[0] != texts[1]) {
        state.SkipWithError("the print and the floor differ");
        return;
    }
    bool floorHanded = true;
    RunSideBySide(
        state, state.range(0), 1.5, [&] { scheduler.PurgeJobs(); }, ours,
        [&] { floorHanded = floor() && floorHanded; });
    if (closer.failed || !floorHanded) {
        state.SkipWithError("a print failed");
    }
    scheduler.PurgeJobs();
}

const bool registered = [] {
    if (const auto why = Scheduler::Get().WhyNone()) {
        std::fprintf(stderr, "PrintBench: nothing measured: %s\n", why->c_str());
        return false;
    }
    benchmark::RegisterBenchmark("PressPrint", PressPrint)
        ->Arg(10000)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
