/*
 * Puts the records of a followed test into the grid, all at once or one by one, and keeps the
 * running figures shown above it. Row 0 of the grid is not a record, so records take rows from 1
 * on. Inserting relies on the rows being in surname order already, which the full load ensures by
 * sorting at its end.
 */
#include "live/LiveRows.h"

#include "report/ResultTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

std::array<std::string_view, kResultColumns> Views(const std::array<std::string, 7>& cells) {
    std::array<std::string_view, kResultColumns> views;
    std::copy(cells.begin(), cells.end(), views.begin());
    return views;
}

} // namespace

void PrepareLiveTable(TextGridModel& grid) {
    PrepareTable(grid);
    grid.SetRowCount(1);
}

void ShowAllRecords(TextGridModel& grid, const std::vector<TResultRec>& records, const TimeOfDayFormat& time) {
    const TextGridModel::Batch batch(grid);
    grid.SetRowCount(1);
    grid.SetRowCount(static_cast<int>(records.size()) + 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto cells = ResultCells(records[i], time);
        grid.SetRow(static_cast<int>(i) + 1, Views(cells));
    }
    SortBySurname(grid);
}

int InsertInOrder(TextGridModel& grid, const TResultRec& record, const TimeOfDayFormat& time) {
    // The rows are in order, so the place is found by halving: the first row whose surname is greater.
    int low = 1;
    int high = grid.RowCount();
    const std::string_view surname = record.Surname;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // An equal surname sends the search to the right, so a newcomer lands after its equals.
        // With A, B, B, C in rows 1 to 4, another B gets row 4.
        if (surname < grid.Cell(0, mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    const auto cells = ResultCells(record, time);
    grid.InsertRow(low, Views(cells));
    return low;
}

void LiveSummary::Add(const TResultRec& record) {
    ++finished;
    markSum += record.Mark;
    ++peoplePerMark[record.Mark];
    lastTime = record.TestTime;
}

std::optional<double> LiveSummary::MeanMark() const {
    // Without records there is no mean, and the division below would have a zero divisor.
    if (finished == 0) {
        return std::nullopt;
    }
    return static_cast<double>(markSum) / finished;
}
