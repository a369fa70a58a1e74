#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cells of a text grid: Windows-1251 text addressed by column and row, row 0 being the fixed header
// row (shown as the view's header). Each row lies in one shared buffer as the ends of its cells followed by
// their text, so a loaded table costs little more than its text, and reordering rows moves one offset each.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TextGridModel(int colCount, QObject* parent = nullptr);
    ~TextGridModel() override;

    int RowCount() const { return static_cast<int>(rowStart_.size()); }
    // Rows added are empty; never fewer than the header row.
    void SetRowCount(int rows);
    int ColCount() const { return colCount_; }
    // Room for this many rows and text bytes, so that a load of known size grows without copying.
    void Reserve(int rows, std::size_t textBytes);

    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);
    // Writes a whole row at once; the row must exist, and its text be shorter than 64 KiB.
    void SetRow(int row, std::span<const std::string_view> cells);
    // A new row at `row` (1 to RowCount()), the rows from there moving down one: views keep their selection
    // and current cell on the rows they were on.
    void InsertRow(int row, std::span<const std::string_view> cells);
    // A new last row written in place, for filling a large table within a Batch without a copy of each
    // cell: fill(RowText&) writes each cell's text at `out` and calls EndCell() after it, for every column,
    // at most mostBytes (under 64 KiB) in all.
    class RowText {
    public:
        char* out;
        void EndCell() {
            const auto end = static_cast<CellEnd>(out - text_);
            std::memcpy(ends_, &end, sizeof end);
            ends_ += sizeof end;
        }

    private:
        friend class TextGridModel;
        RowText(char* head, char* text) : out(text), ends_(head), text_(text) {}
        char* ends_;
        char* text_;
    };
    template <class Fill> void AppendRowInPlace(std::size_t mostBytes, Fill&& fill) {
        // Checked and grown out of line; the rest is a load's inner loop.
        if (batchDepth_ == 0 || mostBytes > kMostRowBytes || textSize_ + HeadBytes() + mostBytes > textCapacity_) {
            PrepareRow(mostBytes);
        }
        char* const head = text_.get() + textSize_;
        RowText row(head, head + HeadBytes());
        fill(row);
        const auto length = static_cast<std::size_t>(row.out - row.text_);
        if (row.ends_ != row.text_ || length > mostBytes) {
            RefuseRow();
        }
        rowStart_.push_back(length == 0 ? kEmptyRow : textSize_);
        textSize_ += length == 0 ? 0 : HeadBytes() + length;
    }
    // Row 1 + i goes to row places[i], for every data row: a permutation of them, or nothing moves.
    void MoveDataRows(std::span<const std::uint32_t> places);

    // Heap bytes the cells hold: their text and the offsets that find them, spare capacity included. Memory
    // a table gave up goes back to the system.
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
    using CellEnd = std::uint16_t;
    struct FreeText {
        void operator()(char* text) const { std::free(text); }
    };
    // A row whose cells are all empty takes no text.
    static constexpr std::size_t kEmptyRow = SIZE_MAX;

    std::size_t HeadBytes() const { return static_cast<std::size_t>(colCount_) * sizeof(CellEnd); }
    CellEnd EndOf(std::size_t rowStart, int col) const {
        CellEnd end = 0;
        std::memcpy(&end, text_.get() + rowStart + static_cast<std::size_t>(col) * sizeof(CellEnd), sizeof end);
        return end;
    }
    std::size_t RowBytes(int row) const;
    void CheckCell(int col, int row) const;
    void WriteRow(std::size_t row, std::span<const std::string_view> cells);
    // The text bytes of a row to be written, or throws for a row WriteRow would refuse.
    std::size_t CheckedRowBytes(std::span<const std::string_view> cells) const;
    void ReserveText(std::size_t capacity);
    // Room for this many bytes of text in all, growing by doubling.
    void MakeRoom(std::size_t needed);
    static constexpr std::size_t kMostRowBytes = std::numeric_limits<CellEnd>::max();
    void PrepareRow(std::size_t mostBytes);
    [[noreturn]] static void RefuseRow();
    void CompactIfWasteful();
    void GiveBackMemory(std::size_t released);

    int colCount_;
    // Every row's cell ends (each relative to the end of the row's ends) and text, one row after another;
    // malloc'd, so that a large buffer is mapped on its own and grows or shrinks without being copied.
    std::unique_ptr<char, FreeText> text_;
    std::size_t textSize_ = 0;
    std::size_t textCapacity_ = 0;
    std::vector<std::size_t> rowStart_; // where each row begins in text_, or kEmptyRow
    std::vector<int> colWidths_;
    std::size_t wasted_ = 0; // bytes of text_ no row refers to any more
    int batchDepth_ = 0;
};
