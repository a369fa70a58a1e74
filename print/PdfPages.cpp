/*
 * Measures the print font at kPrintResolution, has the page layout place the lines by those
 * widths, and paints the resulting runs into a PDF or through a caller's painter. Both ways use
 * the same measuring and printable area, so a preview breaks lines and pages where the PDF does.
 * Writing a PDF takes one page at a time from the layout, while a preview keeps them all.
 */
#include "print/PdfPages.h"

#include "print/PrinterFont.h"
#include "text/Cp1251.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

PageArea AreaOf(const QPageLayout& page) {
    const QRect area = page.paintRectPixels(kPrintResolution);
    return {static_cast<double>(area.width()), area.height()};
}

void PaintRuns(QPainter& painter, const LaidOutPage& page, int ascent) {
    for (const TextRun& run : page.runs) {
        // A run's y is the top of its line, but drawText wants the baseline, which lies one ascent
        // lower.
        painter.drawText(QPointF(run.x, run.y + ascent), DecodeCp1251(run.text));
    }
}

// Text is measured where it is painted: a PDF at the print resolution. A preview measures on one that is
// never written.
struct Measured {
    TextMetrics metrics;
    int ascent = 0;
};

Measured MeasureOn(QPaintDevice* device) {
    const QFont font = PrinterTextFont();
    return {PrinterTextMetrics(font, device), QFontMetrics(font, device).ascent()};
}

Measured MeasureForPrint() {
    QBuffer nowhere;
    QPdfWriter pdf(&nowhere);
    pdf.setResolution(kPrintResolution);
    return MeasureOn(&pdf);
}

} // namespace

QPageLayout FallbackPage() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

bool WriteLinesPdf(PrintedLines lines, QIODevice& device, const QPageLayout& page, const PageProgress& progress,
                   const std::function<bool()>& stop) {
    QPdfWriter pdf(&device);
    pdf.setResolution(kPrintResolution);
    pdf.setCreator(QString());
    if (!pdf.setPageLayout(page)) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&pdf)) {
        return false;
    }
    painter.setFont(PrinterTextFont());
    const Measured measured = MeasureOn(&pdf);
    PageByPage pages(std::move(lines), measured.metrics, AreaOf(page));
    std::size_t written = 0;
    bool ok = true;
    while (ok) {
        if (stop && stop()) {
            ok = false;
            break;
        }
        const std::optional<LaidOutPage> laidOut = pages.Next();
        if (!laidOut) {
            break;
        }
        // The first page is already open once the painter has begun, so a new one is needed only
        // from the second on.
        if (written > 0 && !pdf.newPage()) {
            ok = false;
            break;
        }
        PaintRuns(painter, *laidOut, measured.ascent);
        ++written;
        if (progress) {
            // A job without lines still yields one empty page; its share is 1, as 0 / 0 would be
            // no number.
            progress(written, pages.LineCount() == 0
                                  ? 1.0
                                  : static_cast<double>(pages.LinesDone()) / static_cast<double>(pages.LineCount()));
        }
    }
    // Ending the painter comes first, so it happens after a stop or a failed page too.
    return painter.end() && ok;
}

LaidOutLines::LaidOutLines(PrintedLines lines, const QPageLayout& page) : page_(page) {
    const Measured measured = MeasureForPrint();
    ascent_ = measured.ascent;
    pages_ = LayOutLines(std::move(lines), measured.metrics, AreaOf(page_));
}

void LaidOutLines::Paint(QPainter& painter, std::size_t index) const {
    if (index >= pages_.size()) {
        return;
    }
    painter.save();
    // The font's size in the painter's own points that gives the size it has at the print resolution.
    QFont font = PrinterTextFont();
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : kPrintResolution;
    // At 96 dpi, 8 points become 8 * 1200 / 96 = 100, which is 133.3 pixels, just as 8 points are
    // at 1200 dpi.
    font.setPointSizeF(font.pointSizeF() * kPrintResolution / deviceDpi);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Runs count from the printable area's corner, the painter from the paper's.
    painter.translate(page_.paintRectPixels(kPrintResolution).topLeft());
    PaintRuns(painter, pages_[index], ascent_);
    painter.restore();
}
