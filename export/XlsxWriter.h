#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"

// A spreadsheet of one sheet named after the table: its title in the first row, the bold header in the
// second, then the data; counts as numbers, times of day as time values shown as hh:mm:ss, other cells as
// text, each column as wide as its longest text.
WriteResult WriteXlsxFile(const ExportTable& table, const QString& path);

// A name a spreadsheet accepts for a sheet: at most 31 characters, none of []:*?/\, not beginning or
// ending with an apostrophe, and never empty.
QString ValidSheetName(const QString& wanted);
