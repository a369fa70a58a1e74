#pragma once

#include "ui/TextGridModel.h"

#include <string_view>

// What "Печать" does: the report of the results in the grid, under a title naming the three texts, on the
// default printer. A grid whose first data row has no surname gives the information "Нет информации для
// вывода на печать." and prints nothing; a job that cannot be started gives the warning "Ошибка при
// печати.", with no retry.
void PrintReport(const TextGridModel& grid, std::string_view group, std::string_view subject, std::string_view date);
