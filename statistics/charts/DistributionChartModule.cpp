// The charts module: Qt Charts and the OpenGL libraries it brings are loaded only when a chart is shown.
#include "modules/ModuleTag.h"
#include "statistics/DistributionChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>

namespace {

// The view is returned without a parent, so the caller has to place or delete it. It owns the
// chart, which owns the series and the axes, and the series owns its bar set.
QChartView* DistributionChart(const std::map<long long, int>& peoplePerMark, const QString& noData) {
    auto* people = new QBarSet(QStringLiteral("Человек"));
    QStringList marks;
    int most = 0;
    // Bars and axis categories are matched by position, so both lists are filled in the same pass.
    for (const auto& [mark, count] : peoplePerMark) {
        marks << QLocale().toString(mark);
        *people << count;
        most = std::max(most, count);
    }
    auto* series = new QBarSeries;
    series->append(people);
    series->setLabelsVisible(true);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("Человек по оценкам"));
    chart->legend()->hide();
    auto* markAxis = new QBarCategoryAxis;
    markAxis->append(marks);
    markAxis->setTitleText(QStringLiteral("Оценка"));
    // An axis has to be added to the chart before the series can be attached to it.
    chart->addAxis(markAxis, Qt::AlignBottom);
    series->attachAxis(markAxis);
    auto* peopleAxis = new QValueAxis;
    // Whole people only: ticks at a whole step from 0, about eight of them at most.
    const int step = std::max(1, (most + 7) / 8);
    // The top is rounded up to a whole step: 20 people give step 3 and a range to 21. With no
    // people at all the range is 0 to 1, not empty.
    peopleAxis->setRange(0, std::max(step, (most + step - 1) / step * step));
    // The anchor and the interval below take effect only with dynamic ticks.
    peopleAxis->setTickType(QValueAxis::TicksDynamic);
    peopleAxis->setTickAnchor(0);
    peopleAxis->setTickInterval(step);
    peopleAxis->setLabelFormat(QStringLiteral("%d"));
    peopleAxis->setTitleText(QStringLiteral("Человек"));
    chart->addAxis(peopleAxis, Qt::AlignLeft);
    series->attachAxis(peopleAxis);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    QStringList spoken;
    // Puts the bars into words for a screen reader: "оценка 4: 7; оценка 5: 3".
    for (const auto& [mark, count] : peoplePerMark) {
        spoken << QStringLiteral("оценка %1: %2").arg(QLocale().toString(mark), QLocale().toString(count));
    }
    view->setAccessibleName(QStringLiteral("Диаграмма: человек по оценкам"));
    view->setAccessibleDescription(spoken.isEmpty() ? noData : spoken.join(QStringLiteral("; ")));
    return view;
}

} // namespace

VEDATOR_DEFINE_MODULE_TAG(VEDATOR_MODULE_TAG)

extern "C" {

// C linkage keeps the name unmangled, so it can be looked up by the text in kDistributionChart;
// the two have to match. Default visibility exports it even if the module is built with hidden
// symbols.
__attribute__((visibility("default"))) QWidget*
vedator_distribution_chart(const std::map<long long, int>& peoplePerMark, const QString& noData) {
    return DistributionChart(peoplePerMark, noData);
}
}
