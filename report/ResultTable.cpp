#include "report/ResultTable.h"

#include "data/ResultFile.h"
#include "report/ResultCells.h"
#include "text/Cp1251.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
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

// A row's surname with its first 16 bytes packed into two big-endian words, zero-padded: comparing the
// words compares those bytes unsigned, so most comparisons of a large table never reach the cell text.
struct SurnameKey {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t length;
    int row;

    static constexpr std::size_t kHead = 16;

    static SurnameKey Of(std::string_view text, int row) {
        std::array<unsigned char, kHead> head{};
        std::memcpy(head.data(), text.data(), std::min(text.size(), kHead));
        return {BigEndianWord(head.data()), BigEndianWord(head.data() + 8), static_cast<std::uint32_t>(text.size()),
                row};
    }

private:
    static std::uint64_t BigEndianWord(const unsigned char* bytes) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        if constexpr (std::endian::native == std::endian::little) {
            value = __builtin_bswap64(value);
        }
        return value;
    }
};

// Byte order of the surnames; equal ones are equal, for a stable sort to keep in file order.
bool SurnameBefore(const TextGridModel& grid, const SurnameKey& a, const SurnameKey& b) {
    if (a.high != b.high) {
        return a.high < b.high;
    }
    if (a.low != b.low) {
        return a.low < b.low;
    }
    if (a.length > SurnameKey::kHead || b.length > SurnameKey::kHead) {
        const auto tailA = grid.Cell(0, a.row).substr(std::min<std::size_t>(a.length, SurnameKey::kHead));
        const auto tailB = grid.Cell(0, b.row).substr(std::min<std::size_t>(b.length, SurnameKey::kHead));
        if (tailA != tailB) {
            return tailA < tailB;
        }
    } else if (a.length != b.length) {
        // Equal heads of texts that fit in them: they differ only by trailing zero bytes, the shorter is less.
        return a.length < b.length;
    }
    return false;
}

// Room for the rows a file of this size holds, so that a large table grows without being copied. Names
// of about ten letters, a time and three counts make some 48 bytes of text a row; the rest is trimmed
// when the load ends.
void ReserveRowsFor(TextGridModel& grid, const std::filesystem::path& path) {
    constexpr std::uintmax_t kMostReserved = 10'000'000;
    constexpr std::size_t kTypicalRowText = 48;
    std::error_code error;
    const std::uintmax_t records = std::filesystem::file_size(path, error) / result_layout::kRecordSize;
    if (!error && records <= kMostReserved) {
        grid.Reserve(static_cast<int>(records) + 1, static_cast<std::size_t>(records) * kTypicalRowText);
    }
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
        ReserveRowsFor(grid, *path);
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
    std::vector<SurnameKey> keys;
    keys.reserve(static_cast<std::size_t>(grid.RowCount() - 1));
    for (int row = 1; row < grid.RowCount(); ++row) {
        keys.push_back(SurnameKey::Of(grid.Cell(0, row), row));
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const SurnameKey& a, const SurnameKey& b) { return SurnameBefore(grid, a, b); });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const SurnameKey& key : keys) {
        order.push_back(key.row);
    }
    grid.ReorderDataRows(order);
}
