/*
 * Works through the rectangles of the region one at a time: each is cut to where the cells end,
 * turned into a range of visual rows and columns, and crossed with one filled rectangle per
 * visible row and column. Hidden sections are skipped, and moved ones are handled by going from
 * visual to logical indexes.
 */
#include "ui/TextGridLines.h"

#include <QHeaderView>
#include <QPainter>
#include <QRegion>
#include <QTableView>
#include <algorithm>

namespace {

// The pixels of the line from a to b, ends included, as a one-pixel pen draws them.
void Line(QPainter& painter, QPoint a, QPoint b, const QColor& color) {
    // QRect counts both corners in, so x 5 to x 9 fills 5 pixels; ends given in reverse would make
    // an invalid rectangle, hence the ordering.
    painter.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                     color);
}

} // namespace

void PaintGridLines(QPainter& painter, const QTableView& view, const QRegion& region, const QColor& color,
                    bool edgeLines) {
    const QHeaderView& columns = *view.horizontalHeader();
    const QHeaderView& rows = *view.verticalHeader();
    if (columns.count() == 0 || rows.count() == 0) {
        return;
    }
    const bool rightToLeft = view.isRightToLeft();
    // The last pixel of the cells from the left, or their whole width when mirrored: 200 pixels of
    // columns, unscrolled in a viewport of 300, end at x 199, or begin at x 300 - 200 = 100 from
    // right to left.
    const int edgeX = columns.length() - columns.offset() - (rightToLeft ? 0 : 1);
    const int edgeY = rows.length() - rows.offset() - 1;
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), edgeY));
        if (rightToLeft) {
            area.setLeft(std::max(area.left(), view.viewport()->width() - edgeX));
        } else {
            area.setRight(std::min(area.right(), edgeX));
        }
        int left = columns.visualIndexAt(area.left());
        int right = columns.visualIndexAt(area.right());
        if (rightToLeft) {
            std::swap(left, right);
        }
        // No column lies under that end of the area, so the range runs to the outermost one.
        left = left == -1 ? 0 : left;
        right = right == -1 ? columns.count() - 1 : right;
        int bottom = rows.visualIndexAt(area.bottom());
        bottom = bottom == -1 ? rows.count() - 1 : bottom;
        const int top = rows.visualIndexAt(area.top());
        // The area starts beyond the last row, so it has no cells to rule.
        if (top == -1 || top > bottom) {
            continue;
        }
        while (rows.isSectionHidden(rows.logicalIndex(bottom))) {
            --bottom;
        }
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows.logicalIndex(visual);
            if (!rows.isSectionHidden(row)) {
                const int y = view.rowViewportPosition(row) + view.rowHeight(row) - 1;
                Line(painter, {area.left(), y}, {area.right(), y}, color);
            }
        }
        for (int visual = left; visual <= right; ++visual) {
            const int col = columns.logicalIndex(visual);
            if (!columns.isSectionHidden(col)) {
                // The line takes the column's last pixel, or its first when mirrored: a column at
                // x 108, 108 wide, is ruled at x 215 or at x 108.
                const int x = view.columnViewportPosition(col) + (rightToLeft ? 0 : view.columnWidth(col) - 1);
                Line(painter, {x, area.top()}, {x, area.bottom()}, color);
            }
        }
        if (edgeLines && columns.isHidden()) {
            Line(painter, {area.left(), 0}, {area.right(), 0}, color);
        }
        if (edgeLines && rows.isHidden()) {
            Line(painter, {0, area.top()}, {0, area.bottom()}, color);
        }
    }
}
