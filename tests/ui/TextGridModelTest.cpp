/*
 * Tests the table model through its two ways of counting rows: Cell, SetCell, RowCount and the row
 * operations take the header as row 0, while Qt's index, data and rowCount begin with the row
 * below it. Where a QAbstractItemModelTester is attached, a change that breaks Qt's model rules
 * stops the run at once. The tests of refused operations also read the table afterwards, because a
 * refusal must leave the earlier rows as they were.
 */
#include "ui/TextGridModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

TEST(TextGridModel, RowZeroIsTheHeaderAndTheRestAreModelRows) {
    TextGridModel grid(3);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three rows with the header, hence a rowCount() of 2 below.
    grid.SetRowCount(3);
    grid.SetCell(0, 0, "\xD4"); // "Ф"
    grid.SetCell(1, 2, "b");
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Ф"));
    // SetCell takes the column first and index the row first: cell (1, 2) is index (1, 1), one row
    // less for the header.
    EXPECT_EQ(grid.data(grid.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("b"));
    EXPECT_FALSE(grid.flags(grid.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(grid.setData(grid.index(0, 0), QStringLiteral("x"), Qt::EditRole));
}

TEST(TextGridModel, CellsKeepTheirTextThroughEditsGrowthAndShrinking) {
    TextGridModel grid(2);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(1000);
    for (int row = 0; row < 1000; ++row) {
        // Text lengths run from 0 to 49 and the column alternates, so row 2 holds "cc" in column 0
        // and row 50 an empty text.
        grid.SetCell(row % 2, row, std::string(static_cast<std::size_t>(row % 50), 'a' + row % 26));
    }
    for (int pass = 0; pass < 3; ++pass) { // rewrites leave dead text that is compacted away
        for (int row = 0; row < 1000; ++row) {
            // Only the other column is rewritten, so the first texts must survive each rewrite
            // next to them. The last pass leaves row * 2.
            grid.SetCell(1 - row % 2, row, std::to_string(row * pass));
        }
    }
    for (int row = 0; row < 1000; ++row) {
        ASSERT_EQ(grid.Cell(row % 2, row), std::string(static_cast<std::size_t>(row % 50), 'a' + row % 26));
        ASSERT_EQ(grid.Cell(1 - row % 2, row), std::to_string(row * 2));
    }
    // Rows 3 and 4 are dropped and come back empty: their old "6" and "8" must not reappear, while
    // row 2 keeps its text.
    grid.SetRowCount(3);
    grid.SetRowCount(5);
    EXPECT_EQ(grid.Cell(0, 2), std::string(2, 'c'));
    EXPECT_EQ(grid.Cell(0, 3), "");
    EXPECT_EQ(grid.Cell(1, 4), "");
    // The header row cannot be removed, so zero rows still leaves one.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST(TextGridModel, MovingRowsMovesWholeRowsAndRefusesWhatIsNoPermutation) {
    TextGridModel grid(2);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(4);
    for (int row = 1; row < 4; ++row) {
        grid.SetCell(0, row, std::to_string(row));
        grid.SetCell(1, row, std::string(static_cast<std::size_t>(row), 'x'));
    }
    // Entry i tells where data row i + 1 goes: row 1 to 2, row 2 to 3 and row 3 to 1, which gives
    // the order 3, 1, 2. The second column, with as many x as the row's number, shows that whole
    // rows move.
    const std::uint32_t places[] = {2, 3, 1}; // row 3 comes first
    grid.MoveDataRows(places);
    EXPECT_EQ(grid.Cell(0, 1), "3");
    EXPECT_EQ(grid.Cell(1, 1), "xxx");
    EXPECT_EQ(grid.Cell(0, 3), "2");
    EXPECT_EQ(grid.Cell(1, 3), "xx");
    // Twice the same place, one left out, the header row, a place beyond the last, one that wrapped round.
    const std::vector<std::vector<std::uint32_t>> refused = {{1, 1, 2}, {1, 2},    {0, 1, 2},
                                                             {2, 3, 0}, {1, 2, 4}, {UINT32_MAX, 1, 2}};
    // The grid still has the order of the move above, and each refused list must leave exactly
    // that order behind.
    for (const auto& wrong : refused) {
        EXPECT_THROW(grid.MoveDataRows(wrong), std::invalid_argument) << wrong[0] << wrong[1];
        EXPECT_EQ(grid.Cell(0, 0), "");
        EXPECT_EQ(grid.Cell(0, 1), "3");
        EXPECT_EQ(grid.Cell(0, 3), "2");
    }
}

TEST(TextGridModel, MovingRowsToTheirPlacesIsReorderingTheOtherWayRound) {
    TextGridModel grid(1);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.SetRowCount(5);
    for (int row = 1; row < 5; ++row) {
        grid.SetCell(0, row, std::to_string(row));
    }
    // Read as "which row comes to this place", the list would give 3, 1, 4, 2. Read as
    // destinations it gives 2, 4, 1, 3, which is what is expected.
    const std::uint32_t places[] = {3, 1, 4, 2}; // row 1 to row 3, row 2 to row 1, ...
    grid.MoveDataRows(places);
    EXPECT_EQ(grid.Cell(0, 1), "2");
    EXPECT_EQ(grid.Cell(0, 2), "4");
    EXPECT_EQ(grid.Cell(0, 3), "1");
    EXPECT_EQ(grid.Cell(0, 4), "3");
    // One place twice, one short, the header row, one beyond the last.
    const std::vector<std::vector<std::uint32_t>> refused = {{1, 1, 2, 3}, {1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 5}};
    for (const auto& wrong : refused) {
        EXPECT_THROW(grid.MoveDataRows(wrong), std::invalid_argument) << wrong[0] << wrong[1];
        EXPECT_EQ(grid.Cell(0, 0), "");
        EXPECT_EQ(grid.Cell(0, 1), "2");
        EXPECT_EQ(grid.Cell(0, 4), "3");
    }
}

TEST(TextGridModel, ARowOfSixtyFourKibibytesOrMoreIsRefusedAndTheOldOneKept) {
    TextGridModel grid(2);
    grid.SetRowCount(2);
    grid.SetCell(0, 1, "kept");
    const std::string longest(65535, 'x');
    // The limit applies to the row's cells together: 65535 bytes and an empty cell just fit, one
    // byte more in the second cell does not.
    const std::string_view fits[] = {longest, ""};
    grid.SetRow(1, fits);
    EXPECT_EQ(grid.Cell(0, 1), longest);
    const std::string_view tooLong[] = {longest, "y"};
    EXPECT_THROW(grid.SetRow(1, tooLong), std::invalid_argument);
    EXPECT_EQ(grid.Cell(0, 1), longest);
    // The refused row had the same first cell as the old one, so this empty second cell is what
    // proves that nothing was written.
    EXPECT_EQ(grid.Cell(1, 1), "");
}

// Rows written straight into the grid's text, as a load does: what reads back is what was written, an
// all-empty row included, however far the text grows; a fill that ends too few or too many cells, or
// writes beyond its room, adds nothing.
TEST(TextGridModel, RowsWrittenInPlaceReadBackAndAFaultyFillAddsNothing) {
    TextGridModel grid(3);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Makes a fill that copies each cell to row.out, moves it past the text and ends the cell. The
    // span does not own the strings, so they must live until the append has finished.
    const auto write = [](std::span<const std::string> cells) {
        return [cells](TextGridModel::RowText& row) {
            for (const std::string& cell : cells) {
                row.out = std::copy(cell.begin(), cell.end(), row.out);
                row.EndCell();
            }
        };
    };
    std::vector<std::array<std::string, 3>> rows;
    {
        // Appending in place works only while a batch is open, as the last append of this test
        // shows.
        const TextGridModel::Batch batch(grid);
        for (int i = 0; i < 5000; ++i) {
            rows.push_back({std::string(static_cast<std::size_t>(i % 40), char('a' + i % 26)),
                            i % 7 == 0 ? "" : std::to_string(i), ""});
            if (i % 100 == 0) {
                rows.back() = {"", "", ""};
            }
            // The 64 is room, not length: the longest row here takes 39 letters and 4 digits, and
            // shorter ones are accepted as well.
            grid.AppendRowInPlace(64, write(rows.back()));
        }
        const std::string tooFew[] = {"x", "y"};
        const std::string tooMany[] = {"x", "y", "z", "w"};
        // Its 40 bytes are one more than the room of 39 given below. With a room of 65536 the same
        // row is refused for the room asked, which is over the limit of a row, however short the
        // text.
        const std::string tooLong[] = {std::string(40, 'x'), "", ""};
        EXPECT_THROW(grid.AppendRowInPlace(64, write(tooFew)), std::logic_error);
        EXPECT_THROW(grid.AppendRowInPlace(64, write(tooMany)), std::logic_error);
        EXPECT_THROW(grid.AppendRowInPlace(39, write(tooLong)), std::logic_error);
        EXPECT_THROW(grid.AppendRowInPlace(65536, write(tooLong)), std::invalid_argument);
    }
    // The header and 5000 rows; the four refused appends added none.
    ASSERT_EQ(grid.RowCount(), 5001);
    for (int i = 0; i < 5000; ++i) {
        for (int col = 0; col < 3; ++col) {
            ASSERT_EQ(grid.Cell(col, i + 1), rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(col)]) << i;
        }
    }
    const std::string one[] = {"a", "b", "c"};
    EXPECT_THROW(grid.AppendRowInPlace(64, write(one)), std::logic_error); // outside a batch
    EXPECT_EQ(grid.RowCount(), 5001);
}

TEST(TextGridModel, OutOfRangeCellsThrowInsteadOfReadingElsewhere) {
    TextGridModel grid(7);
    // A new grid has only its header row, so row 1 is already outside. With a plain row * 7 +
    // column, (7, 0) would pass for (0, 1), which is why the column needs a check of its own.
    EXPECT_THROW(grid.Cell(7, 0), std::out_of_range);
    EXPECT_THROW(grid.Cell(0, 1), std::out_of_range);
    EXPECT_THROW(grid.SetCell(-1, 0, "x"), std::out_of_range);
}

TEST(TextGridModel, WidthsReachTheView) {
    TextGridModel grid(3);
    // Connected before the width is set, as a spy records only the signals sent after it was made.
    // The second argument is the new width.
    QSignalSpy spy(&grid, &TextGridModel::ColWidthChanged);
    EXPECT_EQ(grid.ColWidth(2), 108);
    grid.SetColWidth(2, 50);
    EXPECT_EQ(grid.ColWidth(2), 50);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 50);
}

// A row put in among others: the rows from there move down whole, the views' selection follows its rows,
// and a row refused (wrong place, wrong number of cells, too long) changes nothing.
TEST(TextGridModel, InsertedRowsPushTheRestDownAndTheSelectionFollowsItsRows) {
    TextGridModel grid(2);
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selection(&grid);
    const auto insert = [&grid](int row, std::string_view first, std::string_view second) {
        const std::string_view cells[] = {first, second};
        grid.InsertRow(row, cells);
    };
    // The second insert at row 1 pushes "b" down to row 2. Row 3 then equals RowCount(), so
    // inserting there appends.
    insert(1, "b", "2");
    insert(1, "a", "1");
    insert(3, "d", "4");
    // Model row 2 is grid row 3. The insert at 3 moves "d" to grid row 4, so its selection must
    // end up at model row 3.
    selection.select(grid.index(2, 0), QItemSelectionModel::Select); // "d"
    insert(3, "c", "");                                              // between "b" and "d"
    const std::vector<std::pair<std::string, std::string>> expected = {{"a", "1"}, {"b", "2"}, {"c", ""}, {"d", "4"}};
    ASSERT_EQ(grid.RowCount(), 5);
    for (int row = 1; row < grid.RowCount(); ++row) {
        EXPECT_EQ(grid.Cell(0, row), expected[static_cast<std::size_t>(row - 1)].first) << row;
        EXPECT_EQ(grid.Cell(1, row), expected[static_cast<std::size_t>(row - 1)].second) << row;
    }
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().front().row(), 3);

    const std::string tooLong(65536, 'x');
    EXPECT_THROW(insert(0, "header", ""), std::out_of_range);
    // With five rows, 5 would still append; 6 would leave a gap.
    EXPECT_THROW(insert(6, "beyond", ""), std::out_of_range);
    EXPECT_THROW(insert(2, tooLong, ""), std::invalid_argument);
    const std::string_view oneCell[] = {"short"};
    EXPECT_THROW(grid.InsertRow(2, oneCell), std::invalid_argument);
    EXPECT_EQ(grid.RowCount(), 5);
    // Row 2 was the target of both the too long and the too short row; had either gone in, "b"
    // would have moved down.
    EXPECT_EQ(grid.Cell(0, 2), "b");
}
