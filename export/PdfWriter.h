#pragma once

#include "export/FileWrite.h"

#include <string>
#include <vector>

// A PDF document with the very pages a print of the Windows-1251 lines would send: the same layout, on the
// default printer's paper (A4 where no printer answers), control characters marked as CellText.h says. No
// printer is needed.
WriteResult WritePdfFile(std::vector<std::string> lines, const QString& path);
