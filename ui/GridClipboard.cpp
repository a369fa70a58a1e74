/*
 * Turns a block of grid cells into clipboard data. RangeOf picks the block in grid rows, then one
 * pass over it builds the text and the HTML side by side from the same decoded cell, so the two
 * forms cannot differ in extent.
 */
#include "ui/GridClipboard.h"

#include "text/Cp1251.h"

#include <algorithm>

namespace {

struct CellRange {
    int firstRow, lastRow, firstCol, lastCol; // grid rows: 0 is the header
};

CellRange RangeOf(const TextGridModel& grid, const QItemSelection& selection) {
    if (selection.isEmpty()) {
        return {0, grid.RowCount() - 1, 0, grid.ColCount() - 1};
    }
    // Starts inside out, so the first part of the selection replaces all four bounds. Model rows 2
    // to 4 become grid rows 3 to 5, which means a selection never brings in the header, row 0.
    CellRange range{grid.RowCount(), 0, grid.ColCount(), 0};
    for (const QItemSelectionRange& part : selection) {
        // Model rows are the grid's data rows, one below.
        range.firstRow = std::min(range.firstRow, part.top() + 1);
        range.lastRow = std::max(range.lastRow, part.bottom() + 1);
        range.firstCol = std::min(range.firstCol, part.left());
        range.lastCol = std::max(range.lastCol, part.right());
    }
    return range;
}

QString PlainCell(QString text) {
    for (QChar& ch : text) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r') {
            ch = u' ';
        }
    }
    return text;
}

} // namespace

std::unique_ptr<QMimeData> GridMimeData(const TextGridModel& grid, const QItemSelection& selection) {
    const CellRange range = RangeOf(grid, selection);
    QString text;
    QString html = QStringLiteral("<meta charset=\"utf-8\"><table>\n");
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        const QString cellTag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        // Separators go before every row and column but the first, so none trails.
        if (row > range.firstRow) {
            text += u'\n';
        }
        html += QStringLiteral("<tr>");
        for (int col = range.firstCol; col <= range.lastCol; ++col) {
            const QString cell = DecodeCp1251(grid.Cell(col, row));
            if (col > range.firstCol) {
                text += u'\t';
            }
            text += PlainCell(cell);
            // The HTML form takes the cell with its tabs and line breaks, but escaped, so that "<"
            // in a cell is not read as markup.
            html += u'<' + cellTag + u'>' + cell.toHtmlEscaped() + QStringLiteral("</") + cellTag + u'>';
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    data->setHtml(html);
    return data;
}
