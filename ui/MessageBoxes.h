#pragma once

#include <QString>

// Modal, centred on the screen, one "OK" that Enter and Esc both press.
void ShowWarning(const QString& text);     // caption "Warning", warning icon
void ShowInformation(const QString& text); // caption "Information", information icon

#include <QMessageBox>

// The box behind the two above, also used for the general error report.
void ShowMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text);
