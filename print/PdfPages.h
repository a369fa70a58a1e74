#pragma once

#include "print/PageLayout.h"

#include <QPageLayout>
#include <cstddef>
#include <functional>
#include <vector>

class QIODevice;
class QPainter;

// Printed text as pages of a PDF document or of a preview: the lines, each followed by a line break, laid out
// as PageLayout.h describes in PrinterFont.h's font, starting at the top-left corner of the page's printable
// area, at kPrintResolution. Text is Windows-1251.

inline constexpr int kPrintResolution = 1200; // dots per inch

// The A4 page in portrait, printable to its edges: the page of a job when no printer tells its own.
QPageLayout FallbackPage();

// Called after each page is written, with the pages written so far and the share of the lines laid out
// (0 to 1); it may keep the windows painting.
using PageProgress = std::function<void(std::size_t pages, double linesDone)>;

// Writes the document a print of the lines on that page would send, each page painted as soon as it is laid
// out. False when the device cannot be written, or when `stop` says so before a page (no further line is made
// then); the device is left open.
bool WriteLinesPdf(PrintedLines lines, QIODevice& device, const QPageLayout& page, const PageProgress& progress = {},
                   const std::function<bool()>& stop = {});

// The pages of a print laid out once, to be painted one by one, as by a preview.
class LaidOutLines {
public:
    LaidOutLines(PrintedLines lines, const QPageLayout& page);
    LaidOutLines(const LaidOutLines&) = delete;
    LaidOutLines& operator=(const LaidOutLines&) = delete;

    const QPageLayout& Page() const { return page_; }
    std::size_t PageCount() const { return pages_.size(); }

    // Paints page index (from 0) as it prints, on any device: the painter's coordinates are pixels at
    // kPrintResolution with the origin in the paper's top-left corner (the whole paper is
    // Page().fullRectPixels(kPrintResolution)), so a preview scales the painter to its own size first.
    // Only the text is painted, in black; the paper is the caller's.
    void Paint(QPainter& painter, std::size_t index) const;

private:
    QPageLayout page_;
    std::vector<LaidOutPage> pages_;
    int ascent_ = 0;
};
