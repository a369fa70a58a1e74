#include "report/ResultTable.h"

#include "data/ResultFile.h"
#include "report/ResultCells.h"
#include "text/Cp1251.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

struct Column {
    const char8_t* header;
    int width;
};

constexpr std::array<Column, kResultColumns> kColumns = {{
    {u8"Фамилия", 160},
    {u8"Имя", 160},
    {u8"Отчество", 160},
    {u8"Время", 118},
    {u8"Вопросов", 60},
    {u8"Верных", 50},
    {u8"Оценка", 50},
}};

std::string Cp1251Of(const char8_t* utf8) {
    return EncodeCp1251(QString::fromUtf8(reinterpret_cast<const char*>(utf8)));
}

} // namespace

void ResetGrid(TextGridModel& grid) {
    grid.SetRowCount(2);
    for (int col = 0; col < grid.ColCount(); ++col) {
        grid.SetCell(col, 1, {});
    }
}

void PrepareTable(TextGridModel& grid) {
    ResetGrid(grid);
    for (int col = 0; col < kResultColumns; ++col) {
        grid.SetCell(col, 0, Cp1251Of(kColumns[static_cast<std::size_t>(col)].header));
    }
    for (const int col : {6, 5, 4, 0, 1, 2, 3}) {
        grid.SetColWidth(col, kColumns[static_cast<std::size_t>(col)].width);
    }
}

void LoadResults(TextGridModel& grid, const DataDirs& dirs, std::string_view group, std::string_view subject,
                 std::string_view date) {
    ResetGrid(grid);
    const auto path = dirs.ResultFile(group, subject, date);
    const auto file = path ? ResultFile::Open(*path) : nullptr;
    if (!file) {
        ShowWarning(QStringLiteral("Ошибка открытия файла."));
        return;
    }
    {
        // Rows read before a failed read stay in the grid: the batch ends as the error passes.
        const TextGridModel::Batch batch(grid);
        const QString timeFormat = LongTimeFormat();
        int row = 1;
        while (!file->AtEnd()) {
            const auto cells = ResultCells(file->ReadNext(), timeFormat);
            if (row >= grid.RowCount()) {
                grid.SetRowCount(row + 1);
            }
            const std::array<std::string_view, kResultColumns> views = {cells[0], cells[1], cells[2], cells[3],
                                                                        cells[4], cells[5], cells[6]};
            grid.SetRow(row, views);
            ++row;
        }
    }
    SortBySurname(grid);
}

void SortBySurname(TextGridModel& grid) {
    std::vector<int> order(static_cast<std::size_t>(grid.RowCount() - 1));
    std::iota(order.begin(), order.end(), 1);
    // Stable, and by unsigned bytes as std::string_view compares: the order a bubble sort of
    // neighbouring rows would leave.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return grid.Cell(0, a) < grid.Cell(0, b); });
    grid.ReorderDataRows(order);
}
