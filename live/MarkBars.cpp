/*
 * Draws a count of people for each mark as bars scaled to the largest count. Setting the counts
 * stores a copy, renews the text used for the tooltip and the screen reader, and asks for a
 * repaint. Painting works from that copy alone, so it can be repeated at any size.
 */
#include "live/MarkBars.h"

#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <vector>

namespace {

// Marks a whole range of which is shown, gaps included; wider ranges show only the marks given.
constexpr int kMostMarksInARange = 12;

std::vector<std::pair<int, int>> Bars(const std::map<int, int>& counts) {
    std::vector<std::pair<int, int>> bars;
    if (counts.empty()) {
        return bars;
    }
    const int lowest = counts.begin()->first;
    const int highest = counts.rbegin()->first;
    // A spread of up to 12 marks is filled in: counts for 2 and 5 give bars for 2, 3, 4 and 5,
    // with zeros between. Marks 1 to 13 differ by 12, so only those present are returned.
    if (highest - lowest < kMostMarksInARange) {
        for (int mark = lowest; mark <= highest; ++mark) {
            const auto found = counts.find(mark);
            bars.emplace_back(mark, found == counts.end() ? 0 : found->second);
        }
    } else {
        bars.assign(counts.begin(), counts.end());
    }
    return bars;
}

} // namespace

MarkBars::MarkBars(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Человек по оценкам"));
    // An empty chart goes through the same path, so the description and tooltip are set from the
    // start.
    SetCounts({});
}

void MarkBars::SetCounts(const std::map<int, int>& peoplePerMark) {
    counts_ = peoplePerMark;
    const QString text = Text();
    setAccessibleDescription(text);
    setToolTip(text);
    update();
}

QString MarkBars::Text() const {
    if (counts_.empty()) {
        return QStringLiteral("нет данных");
    }
    QStringList parts;
    // Walks the map backwards, so the highest mark is named first, while the bars run from the
    // lowest.
    for (auto it = counts_.rbegin(); it != counts_.rend(); ++it) {
        parts << QStringLiteral("оценка %1: %2").arg(QLocale().toString(it->first), QLocale().toString(it->second));
    }
    return parts.join(QStringLiteral("; "));
}

QSize MarkBars::sizeHint() const {
    return {280, 6 * fontMetrics().height()};
}

QSize MarkBars::minimumSizeHint() const {
    return {160, 5 * fontMetrics().height()};
}

void MarkBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect area = rect().adjusted(2, 2, -2, -2);
    const auto bars = Bars(counts_);
    if (bars.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter, Text());
        return;
    }
    // Starting at 1 keeps the height's division from a zero divisor when every count is zero.
    int most = 1;
    for (const auto& bar : bars) {
        most = std::max(most, bar.second);
    }
    const int labelHeight = metrics.height();
    // Room for the count above the tallest bar and the mark below every one.
    const int barSpace = std::max(1, area.height() - 2 * labelHeight);
    // The lower limit of one pixel keeps slots and bars from vanishing when there are more bars
    // than pixels.
    const int slot = std::max(1, area.width() / static_cast<int>(bars.size()));
    const int barWidth = std::max(1, slot * 2 / 3);
    const QColor bar = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);
    const int baseline = area.bottom() - labelHeight;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.left(), baseline, area.right(), baseline);
    QFont markFont = font();
    markFont.setBold(true);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [mark, people] = bars[i];
        const int left = area.left() + static_cast<int>(i) * slot;
        // Multiplied before dividing, as whole numbers would lose the fraction: 2 people of at
        // most 3 in 60 pixels give 40, whereas 2 / 3 first would give 0.
        const int height = people * barSpace / most;
        painter.fillRect(QRect(left + (slot - barWidth) / 2, baseline - height, barWidth, height), bar);
        painter.setPen(text);
        painter.setFont(markFont);
        painter.drawText(QRect(left, baseline, slot, labelHeight), Qt::AlignCenter, QLocale().toString(mark));
        painter.setFont(font());
        // A gap in the range keeps its mark under the line but gets no zero above it.
        if (people > 0) {
            painter.drawText(QRect(left, baseline - height - labelHeight, slot, labelHeight), Qt::AlignCenter,
                             QLocale().toString(people));
        }
    }
}
