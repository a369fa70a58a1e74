#pragma once

#include "export/FileWrite.h"

#include <QPageLayout>
#include <string>
#include <vector>

// A PDF document with the very pages a print of the Windows-1251 lines would send: the same layout, on the
// default printer's paper (A4 where no printer answers), or on the page given, control characters marked as
// CellText.h says. No printer is needed.
WriteResult WritePdfFile(std::vector<std::string> lines, const QString& path);
WriteResult WritePdfFile(std::vector<std::string> lines, const QPageLayout& page, const QString& path);
