#pragma once

#include <QString>
#include <exception>
#include <utility>

// What the desktop calls the program: the executable's name up to its first ".", capitalised.
QString ApplicationTitle();

// The general error report: stop icon, the application's title as caption, the text with a full stop
// added when its last character sorts above ".", one "OK". The program then goes on.
void ShowErrorReport(const QString& text) noexcept;
QString ErrorReportText(const QString& text);

// The one dispatch point every handler runs through: whatever it throws ends in the error report.
template <class Handler> void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        ShowErrorReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorReport(QStringLiteral("Unknown error"));
    }
}
