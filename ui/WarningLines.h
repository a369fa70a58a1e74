#pragma once

#include <QStringList>

class QPlainTextEdit;

// The box of a table window's warning lines under its table: read-only, one line each, as tall as up to four
// of them, hidden while there are none. Called again with other lines, it shows those.
void ShowWarningLines(QPlainTextEdit& box, const QStringList& lines);
