/*
 * Makes the gradebook's text grid from the model and sets such a grid as lines for printing.
 * FillGradebookGrid encodes headers and cells to Windows-1251, one byte per character, which is
 * what lets the later code measure text byte by byte. TableLines finds the column widths, chooses
 * the columns of a block, and has Line pad each row with spaces to the block's column starts. The
 * font may be proportional, so alignment is reckoned in measured widths and not in character
 * counts.
 */
#include "gradebook/GradebookText.h"

#include "text/Cp1251.h"

#include <algorithm>

namespace {

constexpr int kGapSpaces = 2;

std::string Cp1251(const QString& text) {
    return EncodeCp1251(text);
}

// Keeps a reference to the width function, not a copy, so it must not outlive the function it was
// given.
class Measure {
public:
    explicit Measure(const std::function<double(unsigned char)>& charWidth) : charWidth_(charWidth) {}

    double operator()(std::string_view text) const {
        // The plain sum of the character widths, without kerning. The cast keeps Cyrillic bytes,
        // which are above 127, from turning negative where char is signed.
        double width = 0;
        for (const char ch : text) {
            width += charWidth_(static_cast<unsigned char>(ch));
        }
        return width;
    }

private:
    const std::function<double(unsigned char)>& charWidth_;
};

// Cells of the given columns, each filled out with spaces until the next column's start.
std::string Line(const TextGridModel& grid, int row, const std::vector<int>& cols, const std::vector<double>& starts,
                 const Measure& measure, double spaceWidth) {
    std::string line;
    double width = 0;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string_view cell = grid.Cell(cols[i], row);
        line.append(cell);
        width += measure(cell);
        if (i + 1 < cols.size()) {
            // With spaces 5 wide and the next start at 32, a cell 22 wide gets two spaces and one
            // 20 wide gets three, ending at 35. The overshoot stays below one space and is counted
            // in the width, so it does not build up along the line.
            while (width < starts[i + 1]) {
                line.push_back(' ');
                width += spaceWidth;
            }
        }
    }
    // Empty cells at the end leave no spaces behind.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

} // namespace

void FillGradebookGrid(const GradebookModel& model, TextGridModel& grid) {
    const TextGridModel::Batch batch(grid);
    // One row more than the model has, for the header in row 0; model row r therefore goes to grid
    // row r + 1.
    grid.SetRowCount(model.rowCount() + 1);
    for (int col = 0; col < model.columnCount(); ++col) {
        grid.SetCell(col, 0, Cp1251(model.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString()));
    }
    std::vector<std::string> cells(static_cast<std::size_t>(model.columnCount()));
    std::vector<std::string_view> views(cells.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            cells[static_cast<std::size_t>(col)] = Cp1251(model.index(row, col).data().toString());
            // Renewed after each assignment, because a new text may move the string's storage and
            // leave the old view dangling.
            views[static_cast<std::size_t>(col)] = cells[static_cast<std::size_t>(col)];
        }
        grid.SetRow(row + 1, views);
    }
}

std::vector<std::string> GradebookLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                                        const std::function<double(unsigned char)>& charWidth, double lineWidth) {
    return TableLines(grid, GradebookTitle(group, subject), GradebookModel::kNameColumns, charWidth, lineWidth);
}

std::string GradebookTitle(std::string_view group, std::string_view subject) {
    return Cp1251(QStringLiteral("Сводная ведомость группы ")) + std::string(group) +
           Cp1251(QStringLiteral(" по предмету ")) + std::string(subject) + ".";
}

std::vector<std::string> TableLines(const TextGridModel& grid, std::string title, int labelColumns,
                                    const std::function<double(unsigned char)>& charWidth, double lineWidth) {
    const Measure measure(charWidth);
    // Kept above zero, or the padding loop in Line would never end with a font that reports no
    // width for a space.
    const double spaceWidth = std::max(charWidth(' '), 1e-3);
    const double gap = kGapSpaces * spaceWidth;
    std::vector<std::string> lines;
    lines.push_back(std::move(title));
    lines.emplace_back();
    std::vector<double> widths;
    for (int col = 0; col < grid.ColCount(); ++col) {
        double widest = 0;
        for (int row = 0; row < grid.RowCount(); ++row) {
            // Measured over the whole grid, header included, so a column's width does not depend
            // on the block it lands in.
            widest = std::max(widest, measure(grid.Cell(col, row)));
        }
        widths.push_back(widest);
    }
    // Blocks of the remaining columns (a gradebook's tests, then its totals), each as many as fit beside the
    // labels; at least one, however wide.
    int next = labelColumns;
    // A grid with no columns beyond the labels skips the loop and prints just the title and an
    // empty line.
    while (next < grid.ColCount()) {
        std::vector<int> cols;
        std::vector<double> starts;
        double start = 0;
        auto add = [&](int col) {
            cols.push_back(col);
            starts.push_back(start);
            start += widths[static_cast<std::size_t>(col)] + gap;
        };
        for (int col = 0; col < labelColumns; ++col) {
            add(col);
        }
        // The first column is added unchecked, so each pass moves on even if the labels fill the
        // line. With labels ending at 300, columns 40 wide, a gap of 10 and a line of 400, the
        // second fits at 350 + 40 = 390 and the third, at 400 + 40, starts the next block. The gap
        // after the last column is not counted.
        do {
            add(next++);
        } while (next < grid.ColCount() && start + widths[static_cast<std::size_t>(next)] <= lineWidth);
        // The title and the empty line under it make two, so blocks after the first are set apart
        // by an empty line.
        if (lines.size() > 2) {
            lines.emplace_back();
        }
        for (int row = 0; row < grid.RowCount(); ++row) {
            lines.push_back(Line(grid, row, cols, starts, measure, spaceWidth));
            if (row == 0) {
                lines.emplace_back();
            }
        }
    }
    return lines;
}
