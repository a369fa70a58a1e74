#pragma once

#include "statistics/ResultStatistics.h"

#include <QDialog>
#include <QString>

class QTableWidget;

// "Статистика": the figures of a test as labelled text, the number of people per mark as a small table
// (what a screen reader reads) and as a bar chart, which can be saved as a PNG picture.
class StatisticsDialog : public QDialog {
    Q_OBJECT

public:
    StatisticsDialog(const ResultStatistics& stats, const QString& testName, QWidget* parent);

    // The chart, or where it cannot be shown, a line saying why.
    QWidget* Chart() const { return chart_; }
    QTableWidget* Distribution() const { return distribution_; }
    // The chart as a PNG picture; a warning names the file and the reason when it cannot be written.
    bool SaveChart(const QString& path);

private:
    void SaveChartAs();

    QString testName_;
    QWidget* chart_;
    QTableWidget* distribution_;
};

// Shows the figures of the results over the parent until the user closes it; testName names the chart's
// picture file.
void ShowStatistics(QWidget* parent, const ExportTable& results, const QString& testName);

// Figures as the dialog shows them, in the user's locale; "нет данных" where a figure has nothing to rest on.
QString MeanText(const std::optional<double>& value);
QString ShareText(const std::optional<double>& share);
QString TimeText(const std::optional<QTime>& time);
