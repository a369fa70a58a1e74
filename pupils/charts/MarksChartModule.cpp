// The marks chart module: Qt Charts and the OpenGL libraries it brings are loaded only when a card is shown.
#include "modules/ModuleTag.h"
#include "pupils/MarksChart.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>

namespace {

// Builds a line for each subject that has marks and, in the same pass, gathers the axis ranges and
// the spoken description. The view owns the chart, which owns its axes and series; the view itself
// has no parent yet, so the caller has to take it over.
QChartView* MarksChart(const std::vector<MarksSeries>& all, const QString& noData) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Оценки по датам"));
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("dd.MM.yyyy"));
    dates->setTitleText(QStringLiteral("Дата"));
    auto* marks = new QValueAxis;
    marks->setTitleText(QStringLiteral("Оценка"));
    marks->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(dates, Qt::AlignBottom);
    chart->addAxis(marks, Qt::AlignLeft);
    // Starting from 0 and 1 keeps zero on the mark axis and gives the axis some height even when
    // no subject has marks.
    int lowest = 0;
    int highest = 1;
    QDate first;
    QDate last;
    QStringList spoken;
    for (const MarksSeries& subject : all) {
        if (subject.marks.empty()) {
            continue;
        }
        auto* line = new QLineSeries;
        line->setName(subject.subject);
        line->setPointsVisible(true);
        QStringList points;
        for (const auto& [date, mark] : subject.marks) {
            line->append(static_cast<qreal>(date.startOfDay().toMSecsSinceEpoch()), mark);
            highest = std::max(highest, mark);
            lowest = std::min(lowest, mark);
            first = first.isValid() ? std::min(first, date) : date;
            last = last.isValid() ? std::max(last, date) : date;
            points << QStringLiteral("%1 — %2").arg(date.toString(QStringLiteral("dd.MM.yyyy")),
                                                    QLocale().toString(mark));
        }
        // The series has to be in the chart before its axes are attached; unattached, it would not
        // follow the ranges set below.
        chart->addSeries(line);
        line->attachAxis(dates);
        line->attachAxis(marks);
        spoken << subject.subject + QStringLiteral(": ") + points.join(QStringLiteral(", "));
    }
    if (first.isValid()) {
        // A single date still gets a span to stand in.
        dates->setRange(first.addDays(-1).startOfDay(), last.addDays(1).startOfDay());
    }
    marks->setRange(lowest, highest + 1);
    marks->setTickType(QValueAxis::TicksDynamic);
    marks->setTickAnchor(0);
    // Aims at about eight steps: marks from 0 to 5 give 13 / 8 = 1, marks from 0 to 100 give 108 /
    // 8 = 13. Whole steps from the anchor 0 suit the `%d` labels.
    marks->setTickInterval(std::max(1, (highest - lowest + 8) / 8));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    view->setAccessibleName(QStringLiteral("Диаграмма: оценки по датам"));
    view->setAccessibleDescription(spoken.isEmpty() ? noData : spoken.join(QStringLiteral("; ")));
    return view;
}

} // namespace

VEDATOR_DEFINE_MODULE_TAG(VEDATOR_MODULE_TAG)

extern "C" {

// C linkage keeps the exported name unmangled, so it can be looked up by name once the module is
// loaded; the attribute keeps it visible even in a build that hides symbols by default.
__attribute__((visibility("default"))) QWidget* vedator_marks_chart(const std::vector<MarksSeries>& series,
                                                                    const QString& noData) {
    return MarksChart(series, noData);
}
}
