#include "print/PdfPages.h"

#include "print/PrinterFont.h"
#include "text/Cp1251.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

PageArea AreaOf(const QPageLayout& page) {
    const QRect area = page.paintRectPixels(kPrintResolution);
    return {static_cast<double>(area.width()), area.height()};
}

void PaintRuns(QPainter& painter, const LaidOutPage& page, int ascent) {
    for (const TextRun& run : page.runs) {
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

bool WriteLinesPdf(std::span<const std::string> lines, QIODevice& device, const QPageLayout& page,
                   const PageProgress& progress, const std::function<bool()>& stop) {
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
    std::size_t written = 0;
    bool ok = true;
    LayOutLinesPageByPage(lines, measured.metrics, AreaOf(page), [&](LaidOutPage&& laidOut, std::size_t linesDone) {
        if (!ok || (stop && stop()) || (written > 0 && !pdf.newPage())) {
            ok = false;
            return;
        }
        PaintRuns(painter, laidOut, measured.ascent);
        ++written;
        if (progress) {
            progress(written, lines.empty() ? 1.0 : static_cast<double>(linesDone) / static_cast<double>(lines.size()));
        }
    });
    return painter.end() && ok;
}

bool WriteLinesPdf(std::span<const std::string> lines, const QString& file, const QPageLayout& page, QString* error) {
    QSaveFile out(file);
    const bool written = out.open(QIODevice::WriteOnly) && WriteLinesPdf(lines, out, page) && out.commit();
    if (!written && error != nullptr) {
        *error = out.errorString();
    }
    return written;
}

LaidOutLines::LaidOutLines(std::vector<std::string> lines, const QPageLayout& page)
    : lines_(std::move(lines)), page_(page) {
    const Measured measured = MeasureForPrint();
    ascent_ = measured.ascent;
    pages_ = LayOutLines(lines_, measured.metrics, AreaOf(page_));
}

void LaidOutLines::Paint(QPainter& painter, std::size_t index) const {
    if (index >= pages_.size()) {
        return;
    }
    painter.save();
    // The font's size in the painter's own points that gives the size it has at the print resolution.
    QFont font = PrinterTextFont();
    const int deviceDpi = painter.device() ? painter.device()->logicalDpiY() : kPrintResolution;
    font.setPointSizeF(font.pointSizeF() * kPrintResolution / deviceDpi);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.translate(page_.paintRectPixels(kPrintResolution).topLeft());
    PaintRuns(painter, pages_[index], ascent_);
    painter.restore();
}
