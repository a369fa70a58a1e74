#pragma once

#include <QColor>

class QPainter;
class QRegion;
class QTableView;

// Paints a table view's grid lines within a region of its viewport where QTableView would: below every row
// and right of every column of the cells in the region, and with edgeLines (the style's
// SH_Table_AlwaysDrawLeftTopGridLines) along the left or top edge whose header is hidden. Each line is a
// one-pixel rectangle, far cheaper than the pen QTableView strokes it with.
void PaintGridLines(QPainter& painter, const QTableView& view, const QRegion& region, const QColor& color,
                    bool edgeLines);
