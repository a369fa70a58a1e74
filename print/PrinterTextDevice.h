#pragma once

#include "print/PageLayout.h"

#include <QPageLayout>
#include <cstddef>
#include <functional>

// Printing lines of Windows-1251 text on the printer that was the system's default at the first print of
// the run (found at the first print that finds one; later prints use it again), as PdfPages.h lays them out.

// What the calling thread hears while a print goes on. Both are optional; without keepAlive the calls to the
// spooler block the calling thread.
struct PrintFeedback {
    // Called every few milliseconds while the spooler is waited for (the calls to it run on another thread
    // then) and between the pages painted: the time for windows to repaint.
    std::function<void()> keepAlive;
    // After each page is painted: the pages so far and the share of the lines laid out (0 to 1).
    std::function<void(std::size_t pages, double linesDone)> pagePainted;
};

// The page a print goes on: the printer's default paper with the margins it needs, turned as asked. A4
// (printable to its edges) when there is no printer or it does not answer within the spooler's deadline.
// Does not choose the printer of the run: with none chosen yet it asks for the default of the moment.
QPageLayout ReportPageLayout(QPageLayout::Orientation orientation = QPageLayout::Portrait,
                             const std::function<void()>& keepAlive = {});

// Prints the lines, each followed by a line break, as one job with no document name. The document lives in
// an unnamed file only, so nothing of it outlives the program outside the spooler.
//
// False when the job could not be started: no default printer, the printer cannot be reached or is stopped,
// the spooler does not accept the job, or does not answer within its deadline before it has the whole
// document; false too once prints are cancelled (PrintCancel.h), the job cancelled at the spooler if it was
// begun there. True once the spooler has it; what the printer does after that is the spooler's business.
bool PrintLines(PrintedLines lines, QPageLayout::Orientation orientation = QPageLayout::Portrait,
                const PrintFeedback& feedback = {});
