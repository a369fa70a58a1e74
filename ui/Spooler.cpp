/*
 * Asks CUPS about a printer and hands it PDF files. Both calls split the printer's name first,
 * since CUPS takes queue and instance separately.
 */
#include "ui/Spooler.h"

#include <QFile>
#include <cups/cups.h>
#include <memory>
#include <string_view>

namespace {

struct DestName {
    QByteArray queue;
    QByteArray instance; // empty for the queue's own settings
};

// "office/draft" gives queue "office" and instance "draft"; without a slash the instance stays
// empty, which PrinterReady passes on as null.
DestName SplitName(const QString& printer) {
    const qsizetype slash = printer.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {printer.toUtf8(), {}};
    }
    return {printer.left(slash).toUtf8(), printer.mid(slash + 1).toUtf8()};
}

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

constexpr std::string_view kPrinterStopped = "5"; // IPP printer-state "stopped"

} // namespace

bool PrinterReady(const QString& printer) {
    const DestName name = SplitName(printer);
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.queue.constData(), name.instance.isEmpty() ? nullptr : name.instance.constData()));
    if (!dest) {
        return false;
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // Comparing with a string_view compares characters, not pointers. A queue that reports no
    // state counts as ready.
    return state == nullptr || state != kPrinterStopped;
}

bool SubmitPdf(const QString& printer, const QString& pdfFile) {
    // An instance's saved options are not applied: the job goes to its queue as it is.
    const DestName name = SplitName(printer);
    const QByteArray file = QFile::encodeName(pdfFile);
    // CUPS returns the job's number, or 0 when the job was not accepted.
    return cupsPrintFile2(CUPS_HTTP_DEFAULT, name.queue.constData(), file.constData(), nullptr, 0, nullptr) != 0;
}
