#pragma once

#include "data/DataDirs.h"
#include "ui/TextGridModel.h"

#include <string_view>

// The result table of the report window: seven columns, a header row and one row per tested person.
inline constexpr int kResultColumns = 7;

// Back to the header row and one empty row.
void ResetGrid(TextGridModel& grid);
// ResetGrid, the header texts and the column widths, as every showing of the report window needs.
void PrepareTable(TextGridModel& grid);
// One test's results, sorted by surname. A file that cannot be opened gives the warning "Ошибка открытия
// файла."; a read that fails leaves the rows read so far, unsorted, and throws ReadError.
void LoadResults(TextGridModel& grid, const DataDirs& dirs, std::string_view group, std::string_view subject,
                 std::string_view date);
// Stable, by the unsigned bytes of the surname column.
void SortBySurname(TextGridModel& grid);
