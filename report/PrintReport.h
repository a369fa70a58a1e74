#pragma once

#include "ui/TextGridModel.h"

#include <string_view>

// What "Печать" does: the report of the results in the grid, under a title naming the three texts, on the
// default printer. A grid whose first data row has no surname gives the information "Нет информации для
// вывода на печать." and prints nothing; a job that cannot be started gives the warning "Ошибка при
// печати.", with no retry.
//
// The program is busy meanwhile (BusyScope): the windows repaint but take no input and run no handler, and a
// print that takes longer than a moment shows a window of its own with the pages laid out so far.
void PrintReport(const TextGridModel& grid, std::string_view group, std::string_view subject, std::string_view date);
