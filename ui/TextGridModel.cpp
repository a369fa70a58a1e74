#include "ui/TextGridModel.h"

#include "text/Cp1251.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kDefaultColWidth = 108;
}

TextGridModel::TextGridModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent), colCount_(colCount),
      colWidths_(static_cast<std::size_t>(colCount), kDefaultColWidth) {
    if (colCount < 1) {
        throw std::invalid_argument("a grid needs at least one column");
    }
    SetRowCount(1);
}

void TextGridModel::CheckCell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) {
        throw std::out_of_range("Grid index out of range");
    }
}

std::size_t TextGridModel::CellIndex(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(colCount_) + static_cast<std::size_t>(col);
}

std::size_t TextGridModel::RowBytes(int row) const {
    return cellEnd_[CellIndex(colCount_ - 1, row)];
}

std::string_view TextGridModel::Cell(int col, int row) const {
    CheckCell(col, row);
    const std::uint32_t begin = col == 0 ? 0 : cellEnd_[CellIndex(col - 1, row)];
    const std::uint32_t end = cellEnd_[CellIndex(col, row)];
    return std::string_view(text_).substr(rowStart_[static_cast<std::size_t>(row)] + begin, end - begin);
}

void TextGridModel::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    const int old = RowCount();
    if (rows == old) {
        return;
    }
    const bool notify = batchDepth_ == 0 && old > 0;
    if (rows > old) {
        if (notify) {
            beginInsertRows({}, old - 1, rows - 2);
        }
        rowStart_.resize(static_cast<std::size_t>(rows), text_.size());
        cellEnd_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(colCount_), 0);
    } else {
        if (notify) {
            beginRemoveRows({}, rows - 1, old - 2);
        }
        for (int row = rows; row < old; ++row) {
            wasted_ += RowBytes(row);
        }
        rowStart_.resize(static_cast<std::size_t>(rows));
        cellEnd_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(colCount_));
        CompactIfWasteful();
    }
    if (notify) {
        rows > old ? endInsertRows() : endRemoveRows();
    }
}

void TextGridModel::Reserve(int rows, std::size_t textBytes) {
    rowStart_.reserve(static_cast<std::size_t>(rows));
    cellEnd_.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(colCount_));
    text_.reserve(text_.size() + textBytes);
}

void TextGridModel::SetCell(int col, int row, std::string_view text) {
    CheckCell(col, row);
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(colCount_));
    for (int c = 0; c < colCount_; ++c) {
        cells.emplace_back(c == col ? text : Cell(c, row));
    }
    std::vector<std::string_view> views(cells.begin(), cells.end());
    SetRow(row, views);
}

void TextGridModel::SetRow(int row, std::span<const std::string_view> cells) {
    CheckCell(0, row);
    if (cells.size() != static_cast<std::size_t>(colCount_)) {
        throw std::invalid_argument("a row needs one text per column");
    }
    wasted_ += RowBytes(row);
    const std::size_t start = text_.size();
    std::uint32_t end = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        text_.append(cells[c]);
        end += static_cast<std::uint32_t>(cells[c].size());
        cellEnd_[CellIndex(static_cast<int>(c), row)] = end;
    }
    rowStart_[static_cast<std::size_t>(row)] = start;
    if (batchDepth_ == 0) {
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
        } else {
            emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1));
        }
    }
    CompactIfWasteful();
}

void TextGridModel::ReorderDataRows(std::span<const int> order) {
    const auto dataRows = static_cast<std::size_t>(RowCount() - 1);
    if (order.size() != dataRows) {
        throw std::invalid_argument("the order must name every data row once");
    }
    const auto cols = static_cast<std::size_t>(colCount_);
    // Built beside the old ones and swapped in: a large table is gathered once and never copied back.
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> ends;
    starts.reserve(rowStart_.size());
    ends.reserve(cellEnd_.size());
    starts.push_back(rowStart_[0]);
    ends.insert(ends.end(), cellEnd_.begin(), cellEnd_.begin() + static_cast<std::ptrdiff_t>(cols));
    std::vector<bool> seen(dataRows + 1, false);
    for (const int from : order) {
        if (from < 1 || static_cast<std::size_t>(from) > dataRows || seen[static_cast<std::size_t>(from)]) {
            throw std::invalid_argument("the order must name every data row once");
        }
        seen[static_cast<std::size_t>(from)] = true;
        starts.push_back(rowStart_[static_cast<std::size_t>(from)]);
        const auto rowCells = cellEnd_.begin() + static_cast<std::ptrdiff_t>(CellIndex(0, from));
        ends.insert(ends.end(), rowCells, rowCells + static_cast<std::ptrdiff_t>(cols));
    }
    if (batchDepth_ == 0) {
        emit layoutAboutToBeChanged();
    }
    rowStart_.swap(starts);
    cellEnd_.swap(ends);
    if (batchDepth_ == 0) {
        emit layoutChanged();
    }
}

void TextGridModel::CompactIfWasteful() {
    if (wasted_ < 4096 || wasted_ < text_.size() / 2) {
        return;
    }
    std::string packed;
    packed.reserve(text_.size() - wasted_);
    for (int row = 0; row < RowCount(); ++row) {
        const std::size_t start = rowStart_[static_cast<std::size_t>(row)];
        rowStart_[static_cast<std::size_t>(row)] = packed.size();
        packed.append(text_, start, RowBytes(row));
    }
    text_ = std::move(packed);
    wasted_ = 0;
}

std::size_t TextGridModel::HeldBytes() const {
    return text_.capacity() + rowStart_.capacity() * sizeof(std::size_t) + cellEnd_.capacity() * sizeof(std::uint32_t);
}

void TextGridModel::SetColWidth(int col, int width) {
    colWidths_.at(static_cast<std::size_t>(col)) = width;
    emit ColWidthChanged(col, width);
}

TextGridModel::Batch::Batch(TextGridModel& model) : model_(model) {
    if (model_.batchDepth_++ == 0) {
        model_.beginResetModel();
    }
}

TextGridModel::Batch::~Batch() {
    if (--model_.batchDepth_ == 0) {
        // A table loaded in one go keeps no room to grow; the rows rarely change after.
        model_.text_.shrink_to_fit();
        model_.rowStart_.shrink_to_fit();
        model_.cellEnd_.shrink_to_fit();
        model_.endResetModel();
    }
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount() - 1;
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount_;
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) {
        return {};
    }
    return DecodeCp1251(Cell(index.column(), index.row() + 1));
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount_ || role != Qt::DisplayRole) {
        return {};
    }
    return DecodeCp1251(Cell(section, 0));
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
