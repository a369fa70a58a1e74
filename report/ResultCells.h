#pragma once

#include "data/ResultRecord.h"

#include <QString>
#include <array>
#include <string>

// The system's long time format without its time-zone part: a time in a result file has no zone.
QString LongTimeFormat();

// Time of day of a date-time counted in days, rounded to whole milliseconds; empty when the value is not
// a finite date-time in the years 1 to 9999.
std::string TimeOfDayText(double testTime, const QString& format);

// The seven cells of a record's row, in column order.
std::array<std::string, 7> ResultCells(const TResultRec& rec, const QString& timeFormat);
