/*
 * Stores rows as runs of bytes appended to one growing buffer, with rowStart_ saying where each
 * row's run begins. Rewriting a row appends a new run and leaves the old one as waste, counted in
 * wasted_ until CompactIfWasteful packs the live runs into a fresh buffer. Row changes outside a
 * Batch are signalled to the views as they happen; within one, the views see a single reset when
 * the outermost Batch ends. Qt's row numbers are one below the grid's, because grid row 0 is the
 * header.
 */
#include "ui/TextGridModel.h"

#include "text/Cp1251.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

namespace {
constexpr int kDefaultColWidth = 108;
// Freeing this much or more asks the allocator to hand its free pages back to the system: blocks it keeps
// for reuse would otherwise stay with the process after a large table is emptied.
constexpr std::size_t kReleaseToSystem = 1 << 20;
// 2 MiB. ReserveText uses it as a bit mask, so it must stay a power of two.
constexpr std::uintptr_t kHugePage = 2 << 20;
} // namespace

TextGridModel::TextGridModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent), colCount_(colCount),
      colWidths_(static_cast<std::size_t>(std::max(colCount, 0)), kDefaultColWidth) {
    // The member initializers run before this check, so std::max there keeps a negative count from
    // becoming a huge vector size.
    if (colCount < 1) {
        throw std::invalid_argument("a grid needs at least one column");
    }
    // The header row exists from here on, and SetRowCount never drops it, so rowStart_[0] can be
    // read without a check.
    SetRowCount(1);
}

TextGridModel::~TextGridModel() = default;

void TextGridModel::CheckCell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= RowCount()) {
        throw std::out_of_range("Grid index out of range");
    }
}

// The last cell's end is the length of the row's text. With three columns holding "ab", "" and
// "c", the ends are 2, 2 and 3, and the row takes 6 + 3 = 9 bytes.
std::size_t TextGridModel::RowBytes(int row) const {
    const std::size_t start = rowStart_[static_cast<std::size_t>(row)];
    return start == kEmptyRow ? 0 : HeadBytes() + EndOf(start, colCount_ - 1);
}

// A cell runs from the end of the one before it to its own end: with ends 2, 2 and 3, column 1 is
// empty and column 2 is the byte at 2. The result points into text_, so it must not be kept across
// a write, a compaction or the end of a Batch, which may move or free that buffer.
std::string_view TextGridModel::Cell(int col, int row) const {
    CheckCell(col, row);
    const std::size_t start = rowStart_[static_cast<std::size_t>(row)];
    if (start == kEmptyRow) {
        return {};
    }
    const CellEnd begin = col == 0 ? 0 : EndOf(start, col - 1);
    const CellEnd end = EndOf(start, col);
    return std::string_view(text_.get() + start + HeadBytes() + begin, static_cast<std::size_t>(end - begin));
}

void TextGridModel::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    const int old = RowCount();
    if (rows == old) {
        return;
    }
    // There are no old rows when the constructor calls this, so nothing is announced then.
    const bool notify = batchDepth_ == 0 && old > 0;
    if (rows > old) {
        if (notify) {
            // Growing from 4 grid rows to 6 adds model rows 3 to 4; shrinking from 6 to 4 removes
            // the same two.
            beginInsertRows({}, old - 1, rows - 2);
        }
        rowStart_.resize(static_cast<std::size_t>(rows), kEmptyRow);
    } else {
        if (notify) {
            beginRemoveRows({}, rows - 1, old - 2);
        }
        // Sums whichever side has fewer rows: going from 100 rows to 10 reads the 10 kept, going
        // to 60 reads the 40 dropped. Both must be read before the resize discards their offsets.
        if (rows < old - rows) {
            // Emptying a large table: the few rows that stay hold all that is still live.
            std::size_t live = 0;
            for (int row = 0; row < rows; ++row) {
                live += RowBytes(row);
            }
            wasted_ = textSize_ - live;
        } else {
            for (int row = rows; row < old; ++row) {
                wasted_ += RowBytes(row);
            }
        }
        rowStart_.resize(static_cast<std::size_t>(rows));
        // The slack of 1024 rows beyond double keeps small tables from reallocating each time they
        // shrink.
        if (rowStart_.capacity() > 2 * rowStart_.size() + 1024) {
            const std::size_t released = (rowStart_.capacity() - rowStart_.size()) * sizeof(std::size_t);
            rowStart_.shrink_to_fit();
            GiveBackMemory(released);
        }
        CompactIfWasteful();
    }
    if (notify) {
        rows > old ? endInsertRows() : endRemoveRows();
    }
}

void TextGridModel::ReserveText(std::size_t capacity) {
    // A capacity below textSize_ is ignored, since it would cut off rows. A smaller one that still
    // holds the text shrinks the buffer.
    if (capacity == textCapacity_ || capacity < textSize_) {
        return;
    }
    // realloc moves a large buffer by remapping its pages and shrinks it in place.
    char* grown = static_cast<char*>(std::realloc(text_.get(), std::max<std::size_t>(capacity, 1)));
    // A failed realloc leaves the old block untouched and still owned by text_, so the table
    // survives the throw.
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    (void)text_.release();
    // realloc has already dealt with the old block, so text_ had to let go of it without freeing
    // it.
    text_.reset(grown);
    if (capacity > textCapacity_ && capacity >= kHugePage * 4) {
        // The text is written front to back once: a fault per huge page instead of one per small page.
        const auto begin = (reinterpret_cast<std::uintptr_t>(grown) + kHugePage - 1) & ~(kHugePage - 1);
        // The start is rounded up and the end down, so the advice covers just the huge pages
        // wholly inside the buffer: one from 1 MiB to 11 MiB is advised from 2 to 10 MiB.
        const auto end = (reinterpret_cast<std::uintptr_t>(grown) + capacity) & ~(kHugePage - 1);
        if (end > begin) {
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
    }
    textCapacity_ = capacity;
}

void TextGridModel::MakeRoom(std::size_t needed) {
    if (needed > textCapacity_) {
        ReserveText(std::max(needed, 2 * textCapacity_));
    }
}

// textBytes has to include the cell ends, which share the buffer: with three columns, each row
// that has text needs 6 bytes more than its text.
void TextGridModel::Reserve(int rows, std::size_t textBytes) {
    rowStart_.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    if (textSize_ + textBytes > textCapacity_) {
        ReserveText(textSize_ + textBytes);
    }
}

void TextGridModel::SetCell(int col, int row, std::string_view text) {
    CheckCell(col, row);
    // The row is copied out first, because its cells lie in text_, which SetRow may move while
    // appending the new run.
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(colCount_));
    for (int c = 0; c < colCount_; ++c) {
        cells.emplace_back(c == col ? text : Cell(c, row));
    }
    std::vector<std::string_view> views(cells.begin(), cells.end());
    SetRow(row, views);
}

std::size_t TextGridModel::CheckedRowBytes(std::span<const std::string_view> cells) const {
    if (cells.size() != static_cast<std::size_t>(colCount_)) {
        throw std::invalid_argument("a row needs one text per column");
    }
    std::size_t length = 0;
    for (const std::string_view cell : cells) {
        length += cell.size();
    }
    // Cell ends are 16 bits wide: 65535 still fits, while 65536 would wrap to 0.
    if (length > kMostRowBytes) {
        throw std::invalid_argument("a row's text must be shorter than 64 KiB");
    }
    return length;
}

// Appends the row at the end of the buffer and points its offset there, without telling the views
// or compacting; that is left to SetRow and InsertRow. The cells must not point into text_, as
// MakeRoom may move it before they are copied.
void TextGridModel::WriteRow(std::size_t row, std::span<const std::string_view> cells) {
    const std::size_t length = CheckedRowBytes(cells);
    wasted_ += RowBytes(static_cast<int>(row));
    if (length == 0) {
        rowStart_[row] = kEmptyRow;
        return;
    }
    const std::size_t start = textSize_;
    const std::size_t needed = start + HeadBytes() + length;
    MakeRoom(needed);
    char* head = text_.get() + start;
    char* out = head + HeadBytes();
    CellEnd end = 0;
    // Text and ends are filled side by side, each end being the running total: "ab", "" and "c"
    // write 2, 2 and 3.
    for (const std::string_view cell : cells) {
        std::memcpy(out, cell.data(), cell.size());
        out += cell.size();
        end = static_cast<CellEnd>(end + cell.size());
        std::memcpy(head, &end, sizeof end);
        head += sizeof end;
    }
    textSize_ = needed;
    rowStart_[row] = start;
}

void TextGridModel::SetRow(int row, std::span<const std::string_view> cells) {
    CheckCell(0, row);
    WriteRow(static_cast<std::size_t>(row), cells);
    if (batchDepth_ == 0) {
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, 0, colCount_ - 1);
        } else {
            emit dataChanged(index(row - 1, 0), index(row - 1, colCount_ - 1));
        }
    }
    // Comes after the signal and changes where the rows lie, not what they hold, so the views need
    // no further word.
    CompactIfWasteful();
}

void TextGridModel::InsertRow(int row, std::span<const std::string_view> cells) {
    if (row < 1 || row > RowCount()) {
        throw std::out_of_range("Grid index out of range");
    }
    // Everything that may fail is done before the views are told, so that a refused row changes nothing.
    const std::size_t length = CheckedRowBytes(cells);
    MakeRoom(textSize_ + HeadBytes() + length);
    // With the capacity grown here, the insert below cannot allocate, and so cannot fail between
    // beginInsertRows and endInsertRows.
    if (rowStart_.size() == rowStart_.capacity()) {
        rowStart_.reserve(2 * rowStart_.size());
    }
    const bool notify = batchDepth_ == 0;
    if (notify) {
        beginInsertRows({}, row - 1, row - 1);
    }
    // Starts as an empty row, so that WriteRow counts no old bytes as waste.
    rowStart_.insert(rowStart_.begin() + row, kEmptyRow);
    WriteRow(static_cast<std::size_t>(row), cells);
    if (notify) {
        endInsertRows();
    }
}

// The slow path of AppendRowInPlace, which comes here when any of its three conditions fails; each
// is told apart again here. The room must exist before fill runs, because fill writes through a
// bare pointer.
void TextGridModel::PrepareRow(std::size_t mostBytes) {
    if (batchDepth_ == 0) {
        throw std::logic_error("rows are appended within a batch");
    }
    if (mostBytes > kMostRowBytes) {
        throw std::invalid_argument("a row's text must be shorter than 64 KiB");
    }
    MakeRoom(textSize_ + HeadBytes() + mostBytes);
}

// Neither textSize_ nor rowStart_ has moved when this throws, so the row is not in the table. The
// check comes after fill has written, so fill itself must keep to mostBytes.
void TextGridModel::RefuseRow() {
    throw std::logic_error("a row written in place must end every cell within its room");
}

// Moves offsets and leaves the text where it is. Places {3, 1, 2} turn the offsets h, a, b, c into
// h, b, c, a, the header's h staying first.
void TextGridModel::MoveDataRows(std::span<const std::uint32_t> places) {
    const auto dataRows = static_cast<std::size_t>(RowCount() - 1);
    if (places.size() != dataRows) {
        throw std::invalid_argument("the places must name every data row once");
    }
    // Built beside the old offsets and swapped in, so that refused places change nothing; read in row order,
    // which is quicker than moving them in place.
    std::vector<std::size_t> starts(rowStart_.size(), kEmptyRow);
    std::vector<bool> taken(dataRows + 1, false);
    starts[0] = rowStart_[0];
    for (std::size_t from = 1; from <= dataRows; ++from) {
        const std::size_t to = places[from - 1];
        // As many places as data rows, all in range and none taken twice, can only be a
        // permutation, so no row is lost.
        if (to < 1 || to > dataRows || taken[to]) {
            throw std::invalid_argument("the places must name every data row once");
        }
        taken[to] = true;
        starts[to] = rowStart_[from];
    }
    if (batchDepth_ == 0) {
        emit layoutAboutToBeChanged();
    }
    rowStart_.swap(starts);
    if (batchDepth_ == 0) {
        emit layoutChanged();
    }
}

void TextGridModel::CompactIfWasteful() {
    // Packing waits until waste reaches both 4096 bytes and half the text, so its cost is spread
    // over many writes: of 20000 bytes, 9999 wasted are left alone and 10000 are packed away.
    if (wasted_ < 4096 || wasted_ < textSize_ / 2) {
        return;
    }
    const std::size_t released = textCapacity_;
    const std::size_t liveBytes = textSize_ - wasted_;
    std::unique_ptr<char, FreeText> packed(static_cast<char*>(std::malloc(std::max<std::size_t>(liveBytes, 1))));
    if (packed == nullptr) {
        throw std::bad_alloc();
    }
    std::size_t size = 0;
    for (int row = 0; row < RowCount(); ++row) {
        std::size_t& start = rowStart_[static_cast<std::size_t>(row)];
        if (start == kEmptyRow) {
            continue;
        }
        // start is a reference to the offset RowBytes looks up, so the size must be taken before
        // start is overwritten.
        const std::size_t bytes = RowBytes(row);
        std::memcpy(packed.get() + size, text_.get() + start, bytes);
        start = size;
        size += bytes;
    }
    text_ = std::move(packed);
    textSize_ = size;
    textCapacity_ = std::max<std::size_t>(liveBytes, 1);
    wasted_ = 0;
    GiveBackMemory(released);
}

void TextGridModel::GiveBackMemory(std::size_t released) {
    if (released >= kReleaseToSystem) {
        ::malloc_trim(0);
    }
}

std::size_t TextGridModel::HeldBytes() const {
    return textCapacity_ + rowStart_.capacity() * sizeof(std::size_t);
}

void TextGridModel::SetColWidth(int col, int width) {
    // A negative column turns into a huge index, which at() refuses before any signal goes out.
    colWidths_.at(static_cast<std::size_t>(col)) = width;
    emit ColWidthChanged(col, width);
}

TextGridModel::Batch::Batch(TextGridModel& model) : model_(model) {
    // Batches may nest: the outermost one, finding the depth at 0, begins the reset, and its
    // destructor ends it. The model must outlive them all.
    if (model_.batchDepth_++ == 0) {
        model_.beginResetModel();
    }
}

TextGridModel::Batch::~Batch() {
    if (--model_.batchDepth_ == 0) {
        // A table loaded in one go keeps no room to grow; the rows rarely change after.
        const std::size_t spare = model_.textCapacity_ - model_.textSize_ +
                                  (model_.rowStart_.capacity() - model_.rowStart_.size()) * sizeof(std::size_t);
        // The spare room is measured before these two calls give it up. They run before the reset
        // ends, so the views read from the buffer in its final place.
        model_.ReserveText(model_.textSize_);
        model_.rowStart_.shrink_to_fit();
        // What the load needed on the side is free now, but still the process's.
        model_.GiveBackMemory(std::max(spare, model_.rowStart_.size() * sizeof(std::size_t)));
        model_.endResetModel();
    }
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children; the header is left out of the count.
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
