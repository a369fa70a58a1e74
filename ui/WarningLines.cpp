/*
 * Turns a plain text edit into a read-only list of fixed height, which scrolls once it holds more
 * than four lines.
 */
#include "ui/WarningLines.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

namespace {

constexpr int kLinesShown = 4;

} // namespace

void ShowWarningLines(QPlainTextEdit& box, const QStringList& lines) {
    box.setReadOnly(true);
    box.setAccessibleName(QStringLiteral("Предупреждения"));
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.setPlainText(lines.join(u'\n'));
    const int lineHeight = box.fontMetrics().lineSpacing();
    const int margins = 2 * (box.frameWidth() + static_cast<int>(box.document()->documentMargin()));
    // Six lines of 16 pixels with margins of 10 give 4 * 16 + 10 + 2 = 76.
    box.setFixedHeight(lineHeight * std::min<int>(kLinesShown, static_cast<int>(lines.size())) + margins + 2);
    box.setVisible(!lines.isEmpty());
}
