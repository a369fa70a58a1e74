#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

// One subject's marks in date order.
struct MarksSeries {
    QString subject;
    std::vector<std::pair<QDate, int>> marks;
};

// The marks chart module's one function: a line per subject of its marks over time, spoken as
// "<subject>: <date> — <mark>; ...", or noData where there are none.
using MarksChartFunction = QWidget* (*)(const std::vector<MarksSeries>& series, const QString& noData);
inline constexpr const char* kMarksChartModule = "vedator-marks-chart.so";
inline constexpr const char* kMarksChart = "vedator_marks_chart";
