#include "live/ArrivalGrid.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

void ArrivalGrid::MarkRow(int row) {
    const QRect before = MarkedRect();
    marked_ = row >= 0 && model() != nullptr ? QPersistentModelIndex(model()->index(row, 0)) : QPersistentModelIndex();
    viewport()->update(before.united(MarkedRect()));
}

QRect ArrivalGrid::MarkedRect() const {
    if (!marked_.isValid()) {
        return {};
    }
    const int top = rowViewportPosition(marked_.row());
    const int width = std::min(viewport()->width(), horizontalHeader()->length() - horizontalOffset());
    return QRect(0, top, width, rowHeight(marked_.row()));
}

void ArrivalGrid::paintEvent(QPaintEvent* event) {
    TextGrid::paintEvent(event);
    const QRect row = MarkedRect();
    if (row.isEmpty() || !event->rect().intersects(row)) {
        return;
    }
    QPainter painter(viewport());
    const QColor mark(230, 160, 0);
    QColor tint = mark;
    tint.setAlpha(60);
    painter.fillRect(row, tint);
    painter.setPen(QPen(mark, 2));
    painter.drawRect(row.adjusted(1, 1, -1, -1));
}

ArrivalGrid::Anchor ArrivalGrid::Where() const {
    if (verticalScrollBar()->value() == 0) {
        return {}; // at the start, rows put in at the top are meant to be seen
    }
    const QModelIndex top = indexAt(QPoint(0, 0));
    return {QPersistentModelIndex(top), top.isValid() ? -rowViewportPosition(top.row()) : 0};
}

void ArrivalGrid::Keep(const Anchor& anchor) {
    if (!anchor.top.isValid()) {
        return;
    }
    // The scroll bar's range follows the rows only at the next layout: taken now, so the value is not cut to
    // the old range.
    updateGeometries();
    const int row = anchor.top.row();
    verticalScrollBar()->setValue(verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                      ? row
                                      : verticalHeader()->sectionPosition(row) + anchor.into);
}
