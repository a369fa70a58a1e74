#include "print/PrinterTextDevice.h"

#include "print/OffThread.h"
#include "print/PdfPages.h"
#include "print/PrintCancel.h"
#include "print/Spooler.h"
#include "print/UnnamedFile.h"

#include <QFile>
#include <chrono>
#include <optional>

namespace {

// The printer of the run. Read and written on the calling thread only, never by the spooler's thread.
std::optional<QString>& RunPrinter() {
    static std::optional<QString> chosen;
    return chosen;
}

struct Printer {
    QString name;
    PrinterFacts facts;
};

// Asks the spooler about the given printer, or about the default one when none is given.
std::optional<Printer> AskSpooler(std::optional<QString> name) {
    const auto spooler = SpoolerConnection::Open();
    if (!spooler) {
        return std::nullopt;
    }
    if (!name) {
        name = spooler->DefaultPrinter();
        if (!name) {
            return std::nullopt;
        }
    }
    Printer printer{*name, {}};
    if (const auto facts = spooler->Printer(*name)) {
        printer.facts = *facts;
        return printer;
    }
    // Known by name as the default, but not answering about itself: chosen all the same, and not ready.
    printer.facts.stopped = true;
    return printer;
}

QPageLayout Turned(QPageLayout page, QPageLayout::Orientation orientation) {
    if (orientation == QPageLayout::Landscape) {
        // The paper turned a quarter: the edges the printer cannot reach turn with it.
        const QMarginsF m = page.margins();
        page.setOrientation(QPageLayout::Landscape);
        page.setMargins(QMarginsF(m.bottom(), m.left(), m.top(), m.right()));
    }
    return page;
}

// Calls keepAlive at most every few milliseconds, however often it is asked to.
class Throttled {
public:
    explicit Throttled(const std::function<void()>& keepAlive) : keepAlive_(keepAlive) {}

    void operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (keepAlive_ && now >= next_) {
            keepAlive_();
            next_ = now + std::chrono::milliseconds(15);
        }
    }

private:
    const std::function<void()>& keepAlive_;
    std::chrono::steady_clock::time_point next_{};
};

} // namespace

QPageLayout ReportPageLayout(QPageLayout::Orientation orientation, const std::function<void()>& keepAlive) {
    const std::optional<Printer> printer =
        RunWhileWaiting([name = RunPrinter()] { return AskSpooler(name); }, keepAlive);
    return Turned(printer && printer->facts.page ? *printer->facts.page : FallbackPage(), orientation);
}

bool PrintLines(PrintedLines lines, QPageLayout::Orientation orientation, const PrintFeedback& feedback) {
    if (PrintsCancelled()) {
        return false;
    }
    const std::optional<Printer> printer =
        RunWhileWaiting([name = RunPrinter()] { return AskSpooler(name); }, feedback.keepAlive);
    if (!printer) {
        return false;
    }
    RunPrinter() = printer->name;
    if (printer->facts.stopped) {
        return false;
    }

    const UnnamedFile document;
    QFile out;
    if (!out.open(document.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        return false;
    }
    Throttled keepAlive(feedback.keepAlive);
    const bool written = WriteLinesPdf(
        std::move(lines), out, Turned(printer->facts.page.value_or(FallbackPage()), orientation),
        [&](std::size_t pages, double linesDone) {
            if (feedback.pagePainted) {
                feedback.pagePainted(pages, linesDone);
            }
            keepAlive();
        },
        &PrintsCancelled);
    if (!written || !out.flush()) {
        return false;
    }
    out.close();
    return RunWhileWaiting(
        [&printer, fd = document.Descriptor()] {
            const auto spooler = SpoolerConnection::Open();
            return spooler && spooler->SubmitPdf(printer->name, fd);
        },
        feedback.keepAlive);
}
