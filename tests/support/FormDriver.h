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

// The report window's cascade as a user clicks through it: group, then subject, then date.
template <class ReportWindow>
void ChooseTest(ReportWindow& form, const QString& group, const QString& subject, const QString& date) {
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, group);
    ClickInto(form.SubjCB);
    PickItem(form.SubjCB, subject);
    ClickInto(form.DateCB);
    PickItem(form.DateCB, date);
}
