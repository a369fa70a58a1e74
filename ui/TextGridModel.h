#pragma once

#include <QAbstractTableModel>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cells of a text grid: Windows-1251 text addressed by column and row, row 0 being the fixed header
// row (shown as the view's header). Each row's cells lie side by side in one shared buffer, so a loaded
// table costs little more than its text.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TextGridModel(int colCount, QObject* parent = nullptr);

    int RowCount() const { return static_cast<int>(rowStart_.size()); }
    // Rows added are empty; never fewer than the header row.
    void SetRowCount(int rows);
    int ColCount() const { return colCount_; }
    // Room for this many rows and text bytes, so that a load of known size grows without copying.
    void Reserve(int rows, std::size_t textBytes);

    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);
    // Writes a whole row at once; the row must exist.
    void SetRow(int row, std::span<const std::string_view> cells);
    // Rows 1 .. RowCount-1 take the contents of rows order[0], order[1], ...: a permutation of them.
    void ReorderDataRows(std::span<const int> order);

    // Heap bytes the cells hold: their text and the offsets that find them, spare capacity included.
    std::size_t HeldBytes() const;

    int ColWidth(int col) const { return colWidths_.at(static_cast<std::size_t>(col)); }
    void SetColWidth(int col, int width);

    // Many changes shown to views as one reset, for loading a whole table.
    class Batch {
    public:
        explicit Batch(TextGridModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TextGridModel& model_;
    };

    // QAbstractTableModel: data rows only; row 0 is the horizontal header.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void ColWidthChanged(int col, int width);

private:
    std::size_t CellIndex(int col, int row) const;
    std::size_t RowBytes(int row) const;
    void CheckCell(int col, int row) const;
    void CompactIfWasteful();

    int colCount_;
    std::string text_;                   // every row's cells, one after another
    std::vector<std::size_t> rowStart_;  // where each row's cells begin in text_
    std::vector<std::uint32_t> cellEnd_; // per cell, its end relative to its row's start
    std::vector<int> colWidths_;
    std::size_t wasted_ = 0; // bytes of text_ no row refers to any more
    int batchDepth_ = 0;
};
