#include "report/ResultTable.h"

#include "data/ResultFile.h"
#include "report/ResultCells.h"
#include "text/Cp1251.h"
#include "ui/BusyScope.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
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

// Ranks the surnames of a table: each distinct surname is kept once, the distinct ones are sorted by their
// unsigned bytes, and the rows are then placed by counting, which keeps equal surnames in table order. The
// work grows with the rows, as a comparison sort's would not; only the distinct surnames are compared.
class SurnameRanks {
public:
    explicit SurnameRanks(std::size_t rows) { rowIds_.reserve(rows); }

    // The surname of the next row, in table order.
    void Add(std::string_view surname) { rowIds_.push_back(IdOf(surname)); }

    // Where each row added goes, by surname: for MoveDataRows. The rows' ids become their places.
    std::vector<std::uint32_t> Places() {
        std::vector<std::uint32_t> byBytes(distinct_.size());
        for (std::uint32_t id = 0; id < byBytes.size(); ++id) {
            byBytes[id] = id;
        }
        // std::string_view compares bytes as unsigned char, the shorter of two equal heads first.
        std::sort(byBytes.begin(), byBytes.end(), [&](std::uint32_t a, std::uint32_t b) { return Text(a) < Text(b); });
        // Where the rows of each distinct surname begin in the sorted table.
        std::vector<std::uint32_t> first(distinct_.size() + 1, 0);
        for (const std::uint32_t id : rowIds_) {
            ++first[id + 1];
        }
        std::vector<std::uint32_t> next(distinct_.size());
        std::uint32_t position = 0;
        for (const std::uint32_t id : byBytes) {
            next[id] = position;
            position += first[id + 1];
        }
        for (std::uint32_t& id : rowIds_) {
            id = next[id]++ + 1;
        }
        return std::move(rowIds_);
    }

private:
    struct Distinct {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint64_t hash;
    };

    // From the first and last eight bytes and the length: names that differ only between are told apart
    // when compared.
    static std::uint64_t Hash(std::string_view text) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (text.size() >= 8) {
            std::memcpy(&head, text.data(), 8);
            std::memcpy(&tail, text.data() + text.size() - 8, 8);
        } else {
            for (const char ch : text) {
                head = head << 8 | static_cast<unsigned char>(ch);
            }
        }
        std::uint64_t hash = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC4CEB9FE1A85EC53ULL) ^ text.size();
        hash ^= hash >> 29;
        return hash * 0xFF51AFD7ED558CCDULL;
    }

    std::string_view Text(std::uint32_t id) const {
        return std::string_view(texts_).substr(distinct_[id].offset, distinct_[id].length);
    }

    std::uint32_t IdOf(std::string_view surname) {
        if (2 * (distinct_.size() + 1) > slots_.size()) {
            Rehash(std::max<std::size_t>(64, 2 * slots_.size()));
        }
        const std::uint64_t hash = Hash(surname);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) {
                const auto id = static_cast<std::uint32_t>(distinct_.size());
                distinct_.push_back(
                    {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(surname.size()), hash});
                texts_.append(surname);
                slots_[slot] = id + 1;
                return id;
            }
            if (distinct_[held - 1].hash == hash && Text(held - 1) == surname) {
                return held - 1;
            }
        }
    }

    void Rehash(std::size_t size) {
        slots_.assign(size, 0);
        const std::size_t mask = size - 1;
        for (std::uint32_t id = 0; id < distinct_.size(); ++id) {
            std::size_t slot = distinct_[id].hash & mask;
            while (slots_[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = id + 1;
        }
    }

    std::vector<std::uint32_t> rowIds_;
    std::vector<Distinct> distinct_;
    std::string texts_;                // the distinct surnames, one after another
    std::vector<std::uint32_t> slots_; // open addressing: a distinct surname's id + 1, or 0 for none
};

// Room for the rows a file of this size holds, so that a large table grows without being copied. The text
// is reserved for the longest names, a time and three counts: what is not used is never touched, so it
// costs no memory, and it is given back when the load ends.
std::size_t RowsFor(const ResultFile& file) {
    constexpr off_t kMostReserved = 10'000'000;
    return static_cast<std::size_t>(
        std::clamp<off_t>(file.OpenedSize() / result_layout::kRecordSize, 0, kMostReserved));
}

// Two counts and a mark, in decimal.
constexpr std::size_t kMostNumberBytes = 11 + 11 + 3;
constexpr std::size_t kMostRowText = 2 * kResultColumns + result_layout::kSurnameChars +
                                     result_layout::kFirstNameChars + result_layout::kPatronymicChars + 64 +
                                     kMostNumberBytes;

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
    const std::size_t expected = RowsFor(*file);
    SurnameRanks ranks(expected);
    {
        // The wait pointer while the file is read, however small: over a network even a short file may take
        // long. The grid is repainted once it ends. Rows read before a failed read stay in the grid: the
        // batch ends as the error passes.
        const BusyScope busy;
        const TextGridModel::Batch batch(grid);
        // The one empty row goes while the rows are read, and comes back if none was.
        grid.SetRowCount(1);
        grid.Reserve(static_cast<int>(expected) + 1, expected * kMostRowText);
        const TimeOfDayFormat timeFormat(LongTimeFormat());
        const std::optional<std::size_t> timeBytes = timeFormat.MostBytes();
        std::string time;
        try {
            while (!file->AtEnd()) {
                const ResultFields rec = DecodeResultFields(file->ReadNextBytes());
                if (!timeBytes) {
                    time.clear();
                    timeFormat.Append(rec.TestTime, time);
                }
                const std::size_t mostBytes = rec.Surname.size() + rec.FirstName.size() + rec.Patronymic.size() +
                                              (timeBytes ? *timeBytes : time.size()) + kMostNumberBytes;
                grid.AppendRowInPlace(mostBytes, [&](TextGridModel::RowText& row) {
                    for (const std::string_view name : {rec.Surname, rec.FirstName, rec.Patronymic}) {
                        row.out = std::copy(name.begin(), name.end(), row.out);
                        row.EndCell();
                    }
                    row.out = timeBytes ? timeFormat.WriteAt(rec.TestTime, row.out)
                                        : std::copy(time.begin(), time.end(), row.out);
                    row.EndCell();
                    for (const std::int32_t count : {rec.Questions, rec.Correct}) {
                        row.out = std::to_chars(row.out, row.out + 11, count).ptr;
                        row.EndCell();
                    }
                    row.out = std::to_chars(row.out, row.out + 3, unsigned{rec.Mark}).ptr;
                    row.EndCell();
                });
                ranks.Add(rec.Surname);
            }
        } catch (...) {
            grid.SetRowCount(std::max(grid.RowCount(), 2));
            throw;
        }
        if (grid.RowCount() == 1) {
            grid.SetRowCount(2);
        } else {
            grid.MoveDataRows(ranks.Places());
        }
    }
}

void SortBySurname(TextGridModel& grid) {
    SurnameRanks ranks(static_cast<std::size_t>(grid.RowCount() - 1));
    for (int row = 1; row < grid.RowCount(); ++row) {
        ranks.Add(grid.Cell(0, row));
    }
    grid.MoveDataRows(ranks.Places());
}
