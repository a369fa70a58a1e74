#pragma once

#include "export/FileWrite.h"
#include "print/PageLayout.h"

#include <QPageLayout>

// A PDF document with the very pages a print of the Windows-1251 lines would send: the same layout, on the
// default printer's paper (A4 where no printer answers), or on the page given, control characters marked as
// CellText.h says. No printer is needed; the lines are made as the pages are painted.
WriteResult WritePdfFile(PrintedLines lines, const QString& path);
WriteResult WritePdfFile(PrintedLines lines, const QPageLayout& page, const QString& path);
