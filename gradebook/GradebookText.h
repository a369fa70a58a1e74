#pragma once

#include "gradebook/GradebookModel.h"
#include "ui/TextGridModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The gradebook's cells as Windows-1251 text, as the window shows them: row 0 the header, then a row per
// person, then the two total rows. Copying, saving and printing all start from these cells.
void FillGradebookGrid(const GradebookModel& model, TextGridModel& grid);

// "Сводная ведомость группы G по предмету S.", the printed gradebook's first line.
std::string GradebookTitle(std::string_view group, std::string_view subject);

// The gradebook as printed lines: a title naming group and subject, then the table cut into blocks of test
// columns that fit a line `lineWidth` wide, each block beginning with the three name columns and its own
// header line. Text is measured with charWidth, one character at a time, as the page layout measures it;
// each column is as wide as its widest cell, and cells are filled out with spaces so that every column
// starts two spaces' width after the widest cell of the one before.
std::vector<std::string> GradebookLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                                        const std::function<double(unsigned char)>& charWidth, double lineWidth);

// Any table as the gradebook prints: the title line, then blocks of the columns after the first labelColumns,
// each block beginning with those.
std::vector<std::string> TableLines(const TextGridModel& grid, std::string title, int labelColumns,
                                    const std::function<double(unsigned char)>& charWidth, double lineWidth);
