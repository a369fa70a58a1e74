/*
 * Builds the wording of the error report and shows it without letting an exception out.
 */
#include "ui/ErrorReport.h"

#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ApplicationTitle() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // With no dot, indexOf gives -1 and left(-1) keeps the whole name; a name starting with a dot
    // becomes empty and takes the fallback.
    name = name.left(name.indexOf(u'.')).toLower();
    if (name.isEmpty()) {
        return QStringLiteral("Vedator");
    }
    name[0] = name[0].toUpper();
    return name;
}

QString ErrorReportText(const QString& text) {
    return !text.isEmpty() && text.back() > u'.' ? text + u'.' : text;
}

void ShowErrorReport(const QString& text) noexcept {
    try {
        ShowMessageBox(QMessageBox::Critical, ApplicationTitle(), ErrorReportText(text));
    } catch (...) {
        // Nothing is left to tell the user with; the program goes on.
    }
}
