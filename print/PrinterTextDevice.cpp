#include "print/PrinterTextDevice.h"

#include "print/PageLayout.h"
#include "print/PrinterFont.h"
#include "print/Spooler.h"
#include "text/Cp1251.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <optional>

namespace {

std::optional<QString> RunPrinter() {
    static std::optional<QString> chosen;
    if (!chosen) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            chosen = info.printerName();
        }
    }
    return chosen;
}

// The printer's own paper, orientation and printable area, with no margin beyond what it needs.
QPageLayout PrinterPage(const QPrinterInfo& printer) {
    QPageLayout page = QPrinter(printer, QPrinter::HighResolution).pageLayout();
    page.setMargins(page.minimumMargins());
    return page;
}

// Into a PDF file of our own rather than through Qt's print engine, which would hand the job to the spooler
// without telling whether it was taken.
bool RenderPdf(const std::vector<std::string>& lines, const QPrinterInfo& printer, const QString& file) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setPageLayout(PrinterPage(printer));

    QPainter painter;
    if (!painter.begin(&pdf)) {
        return false;
    }
    const QFont font = PrinterTextFont();
    painter.setFont(font);
    const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const std::vector<LaidOutPage> pages =
        LayOutLines(lines, PrinterTextMetrics(font, &pdf), {static_cast<double>(area.width()), area.height()});
    const int ascent = QFontMetrics(font, &pdf).ascent();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !pdf.newPage()) {
            painter.end();
            return false;
        }
        for (const TextRun& run : pages[i].runs) {
            painter.drawText(QPointF(run.x, run.y + ascent), DecodeCp1251(run.text));
        }
    }
    return painter.end();
}

} // namespace

bool PrintLines(const std::vector<std::string>& lines) {
    const std::optional<QString> printer = RunPrinter();
    if (!printer || !PrinterReady(*printer)) {
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(*printer);
    const QTemporaryDir dir;
    if (info.isNull() || !dir.isValid()) {
        return false;
    }
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    return RenderPdf(lines, info, file) && SubmitPdf(*printer, file);
}
