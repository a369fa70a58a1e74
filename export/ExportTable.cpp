#include "export/ExportTable.h"

#include "text/Cp1251.h"

#include <QLocale>
#include <charconv>

QString ExportTable::Header(int col) const {
    return DecodeCp1251(cells.Cell(col, 0));
}

std::vector<int> ExportTable::DataRows() const {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(cells.RowCount() - 1));
    for (int row = 1; row < cells.RowCount(); ++row) {
        for (int col = 0; col < cells.ColCount(); ++col) {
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
