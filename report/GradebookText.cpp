/*
 * Lays a gradebook out as plain Windows-1251 text in two steps. `FillGradebookGrid` copies the
 * model into a text grid with the headers as row 0; `GradebookLines` then measures such a grid and
 * prints it as padded columns, in blocks that repeat the name columns when the rest does not fit
 * side by side. Widths are counted in bytes, which match characters because the encoding is
 * single-byte.
 */
#include "report/GradebookText.h"

#include "text/Cp1251.h"

#include <algorithm>

namespace {

constexpr std::size_t kGap = 2;

std::string Cp1251(const QString& text) {
    return EncodeCp1251(text);
}

std::size_t ColumnWidth(const TextGridModel& grid, int col) {
    std::size_t widest = 0;
    for (int row = 0; row < grid.RowCount(); ++row) {
        widest = std::max(widest, grid.Cell(col, row).size());
    }
    return widest;
}

// `widths` is indexed by grid column, not by position in `cols`, and must come from the same grid,
// or the unsigned subtraction would wrap. For a blank line `find_last_not_of` gives `npos`, and
// `npos + 1` is 0, so the whole line is erased.
std::string Line(const TextGridModel& grid, int row, const std::vector<int>& cols,
                 const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string_view cell = grid.Cell(cols[i], row);
        line.append(cell);
        if (i + 1 < cols.size()) {
            line.append(widths[static_cast<std::size_t>(cols[i])] - cell.size() + kGap, ' ');
        }
    }
    // Empty cells at the end leave no spaces behind.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

} // namespace

void FillGradebookGrid(const GradebookModel& model, TextGridModel& grid) {
    const TextGridModel::Batch batch(grid);
    grid.SetRowCount(model.rowCount() + 1);
    for (int col = 0; col < model.columnCount(); ++col) {
        grid.SetCell(col, 0, Cp1251(model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString()));
    }
    std::vector<std::string> cells(static_cast<std::size_t>(model.columnCount()));
    std::vector<std::string_view> views(cells.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            cells[static_cast<std::size_t>(col)] = Cp1251(model.index(row, col).data().toString());
            // The view is taken again for each row, since assigning another text may move the
            // string's buffer.
            views[static_cast<std::size_t>(col)] = cells[static_cast<std::size_t>(col)];
        }
        grid.SetRow(row + 1, views);
    }
}

std::vector<std::string> GradebookLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                                        std::size_t lineBytes) {
    std::vector<std::string> lines;
    lines.push_back(Cp1251(QStringLiteral("Сводная ведомость группы ")) + std::string(group) +
                    Cp1251(QStringLiteral(" по предмету ")) + std::string(subject) + ".");
    lines.emplace_back();
    std::vector<std::size_t> widths;
    for (int col = 0; col < grid.ColCount(); ++col) {
        widths.push_back(ColumnWidth(grid, col));
    }
    std::size_t namesWidth = 0;
    for (int col = 0; col < GradebookModel::kNameColumns; ++col) {
        namesWidth += widths[static_cast<std::size_t>(col)] + kGap;
    }
    // Blocks of the remaining columns (tests, then the totals), each as many as fit beside the names; at
    // least one, however wide.
    int next = GradebookModel::kNameColumns;
    while (next < grid.ColCount()) {
        std::vector<int> cols;
        for (int col = 0; col < GradebookModel::kNameColumns; ++col) {
            cols.push_back(col);
        }
        std::size_t width = namesWidth;
        // With 80 bytes, names taking 40 and tests 10 wide, the width grows to 52, 64, 76 and
        // stops, since 76 + 10 is over 80: three tests. The next column is tried without its gap,
        // because the last one in a line gets none.
        do {
            width += widths[static_cast<std::size_t>(next)] + kGap;
            cols.push_back(next++);
        } while (next < grid.ColCount() && width + widths[static_cast<std::size_t>(next)] <= lineBytes);
        // The title and the blank after it are the first two lines, so only later blocks get a
        // separating line.
        if (lines.size() > 2) {
            lines.emplace_back();
        }
        for (int row = 0; row < grid.RowCount(); ++row) {
            lines.push_back(Line(grid, row, cols, widths));
            if (row == 0) {
                lines.emplace_back();
            }
        }
    }
    return lines;
}
