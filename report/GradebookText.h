#pragma once

#include "report/GradebookModel.h"
#include "ui/TextGridModel.h"

#include <string>
#include <string_view>
#include <vector>

// The gradebook's cells as Windows-1251 text, as the window shows them: row 0 the header, then a row per
// person, then the two total rows. Copying, saving and printing all start from these cells.
void FillGradebookGrid(const GradebookModel& model, TextGridModel& grid);

// The gradebook as printed lines: a title naming group and subject, then the table cut into blocks of test
// columns that fit a line of at most `lineBytes` characters, each block beginning with the three name
// columns and its own header line. Columns are as wide as their widest cell and two spaces apart.
std::vector<std::string> GradebookLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                                        std::size_t lineBytes);
