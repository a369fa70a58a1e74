#pragma once

#include "ui/TextGridModel.h"

#include <QString>
#include <QTime>
#include <optional>
#include <vector>

// What a column holds, so that each file format can write it as its own kind of value.
enum class CellKind {
    Text,
    Integer, // a count or mark, or a mean of them as the system's locale writes it: written as a number
    Time,    // a time of day in the table's time format, written as a time value
};

// A table to write to a file: the cells of a grid, row 0 being the header, under a title. Rows whose every
// cell is empty (the grid's blank row when nothing is loaded) are left out.
struct ExportTable {
    const TextGridModel& cells;
    std::vector<CellKind> kinds; // one per column
    QString title;               // names what the table holds
    QString sheetName;           // for a spreadsheet; made valid by the writer
    QString timeFormat;          // how the Time cells are written

    int Columns() const { return cells.ColCount(); }
    QString Header(int col) const;
    // Grid rows of the data, in order.
    std::vector<int> DataRows() const;
    QString Text(int col, int row) const;
    // The cell as a number when its column holds counts and its text is a whole decimal number.
    std::optional<long long> Integer(int col, int row) const;
    // The cell as a number when its column holds counts and its text is a fraction in the system's locale
    // (a mean): digits, its decimal mark and digits.
    std::optional<double> Decimal(int col, int row) const;
    // The cell as a time of day when its column holds times and its text reads back in the time format.
    std::optional<QTime> Time(int col, int row) const;
};
