#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class TReportForm;

// The items other folders add to the report window's grid menu, after the window's own ("Копировать",
// "Сохранить как…", "Предварительный просмотр…"), in the order they were added. A feature's item is added in
// app/FeatureMenuItems.cpp, once at start, before the report window is made; a window takes the list as it
// is when it is made:
//
//     AddReportMenuItem({QStringLiteral("Сводная ведомость…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
//                        [](TReportForm& form) { ShowGradebook(&form, form.Dirs(), ...); },
//                        [](const TReportForm& form) { return IsListedText(*form.GroupCB); }});
//
// The handler runs as the window's handlers do (an exception becomes the error report) and reads what it needs
// from the window as it is then: the lists, Grid(), LoadedTest(), Dirs(), the grid's current cell. Without
// enabledWhen the item is enabled while the table holds a data row; with it, the rule is asked afresh whenever
// the table, a list or the focus changes. A shortcut is the whole window's and works only while its item is
// enabled, so no two items may share one.
struct ReportMenuItem {
    QString text;
    QKeySequence shortcut;
    std::function<void(TReportForm&)> run;
    std::function<bool(const TReportForm&)> enabledWhen = {};
};

// Adds the item at the end; an item of the same text already there is replaced where it stands, so adding
// the same items twice changes nothing.
void AddReportMenuItem(ReportMenuItem item);
const std::vector<ReportMenuItem>& ReportMenuItems();
