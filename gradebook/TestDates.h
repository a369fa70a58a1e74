#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calendar date a test's name reads as: d.m.yyyy with one or two digits for day and month and four for
// the year; nothing for any other name or for a day the calendar lacks (31.04.2024, 29.02.2023).
std::optional<QDate> TestDate(std::string_view name);

// A subject's tests as the gradebook's columns, from its date listing: each distinct name once, those that
// read as dates first, by date, then the rest; names of one date and the rest keep the date list's order.
std::vector<std::string> GradebookColumns(const std::vector<std::string>& listedNames);
