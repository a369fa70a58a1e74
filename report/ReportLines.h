#pragma once

#include "print/PageLayout.h"
#include "ui/TextGridModel.h"

#include <string_view>

// The printed report as Windows-1251 lines, laid out with spaces only: a title naming group, subject and
// date, two empty lines, the fixed header, an empty line, and one line per data row with every cell filled
// out with spaces to 22 bytes (a cell of 22 bytes or more gets none). Each data line is made from the grid
// when it is asked for, so the grid must outlive the lines and stay as it is while they are read.
PrintedLines ReportLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                         std::string_view date);
