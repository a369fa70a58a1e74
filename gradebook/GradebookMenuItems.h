#pragma once

#include "gradebook/Gradebook.h"

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class DataDirs;
class QWidget;

// The items other folders add to the gradebook window's table menu (right click or the Menu key), each acting on
// the person of the table's current row, and enabled only while that row is a person's. Added in
// app/FeatureMenuItems.cpp, once at start, before a gradebook is shown; a shortcut is the window's.
struct GradebookPersonItem {
    QString text;
    QKeySequence shortcut;
    std::function<void(QWidget& window, const DataDirs& dirs, const GradebookPerson& person)> run;
};

// Adds the item at the end; an item of the same text already there is replaced where it stands.
void AddGradebookPersonItem(GradebookPersonItem item);
const std::vector<GradebookPersonItem>& GradebookPersonItems();
