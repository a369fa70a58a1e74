#pragma once

#include <QString>
#include <QWidget>

class DropDownList;

// Real user actions on real forms, for the GUI tests.
void ShowAndActivate(QWidget& window);
void Activate(QWidget& window);
// Opens the list's popup from the keyboard and picks the item with Return, as a user does.
void PickItem(DropDownList* list, const QString& item);
// Moves the focus into a control with a mouse click.
void ClickInto(QWidget* control);
QStringList Items(const DropDownList* list);
