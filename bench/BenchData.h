#pragma once

#include "data/ResultRecord.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace bench {

// Believable results of n people, in no order: surnames drawn from a few hundred, so that many repeat as in
// a real school, and times, counts and marks spread as tests give them. The same records every time.
std::vector<TResultRec> People(std::size_t n);

// Writes them as the one result file of a data tree under appDir, group "5А", subject "Физика",
// date "12.05.2004"; those names, in Windows-1251, are kGroup, kSubject and kDate.
std::filesystem::path WriteResults(const std::filesystem::path& appDir, const std::vector<TResultRec>& records);

extern const char* const kGroup;
extern const char* const kSubject;
extern const char* const kDate;

} // namespace bench
