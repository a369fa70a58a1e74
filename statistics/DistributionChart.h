#pragma once

#include <QString>
#include <QWidget>
#include <map>

// The charts module's one function: a bar chart of the people per mark, spoken as "оценка M: N; ...", or
// noData where there are none.
using DistributionChartFunction = QWidget* (*)(const std::map<long long, int>& peoplePerMark, const QString& noData);
inline constexpr const char* kChartModule = "vedator-charts.so";
inline constexpr const char* kDistributionChart = "vedator_distribution_chart";
