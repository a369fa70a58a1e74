/*
 * Turns the grid's Windows-1251 cells back into typed values, so that writers can store numbers
 * and times instead of text. DataRows gives the grid rows to visit, and a column's kind decides
 * which conversion may succeed. An empty optional means the cell has no such value, and the caller
 * chooses what to write instead. Integer and Decimal never both accept a cell, since only Decimal
 * requires the decimal mark.
 */
#include "export/ExportTable.h"

#include "text/Cp1251.h"

#include <QLocale>
#include <charconv>

namespace {

// The time in the 24-hour formats H:mm:ss and HH:mm:ss, as the program writes them, read without QLocale (a
// table of a million times is read at once); anything else is left to QLocale.
std::optional<QTime> PlainTime(std::string_view text, const QString& format) {
    const bool padded = format == QLatin1String("HH:mm:ss");
    if (!padded && format != QLatin1String("H:mm:ss")) {
        return std::nullopt;
    }
    const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const std::size_t hourDigits = digit(1) ? 2 : 1;
    // The order guards the indexing: the first digit and the exact length are checked before the
    // colons are read. "7:05:09" has one hour digit, so its length must be 7 and its colons stand
    // at 1 and 4. "07:05:09" under H:mm:ss is left to QLocale.
    if (!digit(0) || (padded && hourDigits != 2) || (!padded && hourDigits == 2 && text[0] == '0') ||
        text.size() != hourDigits + 6 || text[hourDigits] != ':' || text[hourDigits + 3] != ':' ||
        !digit(hourDigits + 1) || !digit(hourDigits + 2) || !digit(hourDigits + 4) || !digit(hourDigits + 5)) {
        return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // Digits alone don't make a time: "25:00:00" gets this far and is dropped as invalid.
    const QTime time(number(0, hourDigits), number(hourDigits + 1, 2), number(hourDigits + 4, 2));
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

} // namespace

QString ExportTable::Header(int col) const {
    return DecodeCp1251(cells.Cell(col, 0));
}

std::vector<int> ExportTable::DataRows() const {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(cells.RowCount() - 1));
    for (int row = 1; row < cells.RowCount(); ++row) {
        for (int col = 0; col < cells.ColCount(); ++col) {
            // One filled cell is enough; the break keeps the row from being listed twice.
            if (!cells.Cell(col, row).empty()) {
                rows.push_back(row);
                break;
            }
        }
    }
    return rows;
}

QString ExportTable::Text(int col, int row) const {
    return DecodeCp1251(cells.Cell(col, row));
}

std::optional<long long> ExportTable::Integer(int col, int row) const {
    if (kinds.at(static_cast<std::size_t>(col)) != CellKind::Integer) {
        return std::nullopt;
    }
    const std::string_view text = cells.Cell(col, row);
    long long value = 0;
    // Parsing must use up the whole text: "4,5" stops at the comma and is refused, as is a number
    // too large for long long.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<QTime> ExportTable::Time(int col, int row) const {
    if (kinds.at(static_cast<std::size_t>(col)) != CellKind::Time || cells.Cell(col, row).empty()) {
        return std::nullopt;
    }
    if (const auto quick = PlainTime(cells.Cell(col, row), timeFormat)) {
        return quick;
    }
    const QTime time = QLocale::system().toTime(Text(col, row), timeFormat);
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

std::optional<double> ExportTable::Decimal(int col, int row) const {
    if (kinds.at(static_cast<std::size_t>(col)) != CellKind::Integer || cells.Cell(col, row).empty()) {
        return std::nullopt;
    }
    // Built on the first call and kept, so a later change of the system locale isn't noticed here.
    // Group separators are rejected so that a grouped number isn't taken for a mean.
    static const QLocale locale = [] {
        QLocale system = QLocale::system();
        system.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::RejectLeadingZeroInExponent);
        return system;
    }();
    const QString text = Text(col, row);
    if (!text.contains(locale.decimalPoint())) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}
