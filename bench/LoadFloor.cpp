/*
 * Decodes 120-byte records into one text buffer and an array of cell ends, then sorts row numbers
 * instead of moving any text. Load comes first: it fills text and ends block by block, trims ends
 * to the rows really read, and only then runs one of the two sorts, which find surnames through
 * those arrays and write order. Paint and the comparison with the grid look up every row through
 * order, while Cell itself takes a row number in file order.
 */
#include "bench/LoadFloor.h"

#include "ui/TextGridModel.h"

#include <QPainter>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace loadfloor {

namespace {

constexpr std::size_t kRecord = 120;
// A whole number of records, so a completely filled block leaves no partial record behind.
constexpr std::size_t kBlock = 8192 * kRecord;

// Writes one record's cells at out, their ends into ends; returns the new end of the text.
char* DecodeRecord(const unsigned char* r, char* out, const char* base, std::uint32_t* ends) {
    // A name is a length byte followed by its characters. The length is capped at the field's
    // room, so a larger length byte cannot pull in the next field: 8 + 1 + 30 ends at 39, where
    // the second name starts.
    auto name = [&](std::size_t at, std::size_t room) {
        const std::size_t length = std::min<std::size_t>(r[at], room);
        std::memcpy(out, r + at + 1, length);
        out += length;
        *ends++ = static_cast<std::uint32_t>(out - base);
    };
    name(8, 30);
    name(39, 30);
    name(70, 37);
    double days = 0;
    std::memcpy(&days, r, sizeof days);
    // Infinite, NaN or out-of-range values leave the time cell empty; its end is still written,
    // because every row needs seven ends.
    if (std::isfinite(days) && days >= -693593.0 && days < 2958466.0) {
        // Taking the absolute value before the remainder makes the fraction count forward from
        // midnight for negative days too: 45000.5 gives 43200000 ms, 12:00:00, and -1.25 gives
        // 21600000 ms, 06:00:00.
        const long long ms = std::llabs(std::llround(days * 86400000.0)) % 86400000;
        const auto twoDigits = [&](long long value) {
            *out++ = static_cast<char>('0' + value / 10);
            *out++ = static_cast<char>('0' + value % 10);
        };
        twoDigits(ms / 3600000);
        *out++ = ':';
        twoDigits(ms / 60000 % 60);
        *out++ = ':';
        twoDigits(ms / 1000 % 60);
    }
    *ends++ = static_cast<std::uint32_t>(out - base);
    for (const std::size_t at : {std::size_t{108}, std::size_t{112}}) {
        std::int32_t value = 0;
        std::memcpy(&value, r + at, sizeof value);
        // Eleven characters hold the longest 32-bit value, -2147483648.
        out = std::to_chars(out, out + 11, value).ptr;
        *ends++ = static_cast<std::uint32_t>(out - base);
    }
    out = std::to_chars(out, out + 3, static_cast<unsigned>(r[116])).ptr;
    *ends = static_cast<std::uint32_t>(out - base);
    return out;
}

// The text is written once, front to back: one fault per huge page rather than per small page.
void AskForHugePages(char* buffer, std::size_t size) {
    constexpr std::uintptr_t huge = 2 << 20;
    // The start is rounded up and the end down to 2 MiB, so the advice covers only whole huge
    // pages inside the buffer; a buffer containing none is left alone.
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(huge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

std::string_view Surname(const Table& table, std::size_t row) {
    // The surname is column 0, so it begins where the previous row's last cell ends; row 0 has no
    // such cell.
    const std::uint32_t begin = row == 0 ? 0 : table.ends[row * kColumns - 1];
    return std::string_view(table.text.get() + begin, table.ends[row * kColumns] - begin);
}

void PrefixSort(Table& table) {
    struct Key {
        std::uint64_t high;
        std::uint64_t low;
        std::uint32_t length;
        std::uint32_t row;
    };
    std::vector<Key> keys(table.Rows());
    for (std::uint32_t row = 0; row < keys.size(); ++row) {
        const std::string_view name = Surname(table, row);
        // Shorter names are padded with zeros. Swapping the bytes on a little-endian machine puts
        // the first character highest, so comparing integers compares bytes in order: "AB" becomes
        // 0x4142000000000000.
        unsigned char head[16] = {};
        std::memcpy(head, name.data(), std::min<std::size_t>(name.size(), 16));
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, head, 8);
        std::memcpy(&low, head + 8, 8);
        keys[row] = {__builtin_bswap64(high), __builtin_bswap64(low), static_cast<std::uint32_t>(name.size()), row};
    }
    // Keys start in file order, so stability keeps equal surnames in that order.
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        if (a.low != b.low) {
            return a.low < b.low;
        }
        // Padding hides trailing zero bytes, so equal heads of short names are settled by length.
        if (a.length <= 16 && b.length <= 16) {
            return a.length < b.length;
        }
        return Surname(table, a.row).substr(16) < Surname(table, b.row).substr(16);
    });
    table.order.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        table.order[i] = keys[i].row;
    }
}

// Gives each distinct surname an id through an open-addressing hash table, sorts only the distinct
// names, then places rows by counting. For surnames B, A, B the ids are 0, 1, 0, the counts 2 and
// 1, the first positions 1 for B and 0 for A, and order becomes 1, 0, 2.
void RankSort(Table& table) {
    const std::size_t rows = table.Rows();
    std::vector<std::string_view> names;
    // The size stays a power of two because slots are found by masking; UINT32_MAX marks a free
    // slot.
    std::vector<std::uint32_t> buckets(64, UINT32_MAX);
    std::vector<std::uint32_t> ids(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view name = Surname(table, row);
        // Keeps the table at most half full, so probing always meets a free slot: 64 buckets grow
        // to 256 once 32 names are held. Ids survive the growth, only their slots are recomputed.
        if (2 * names.size() + 2 > buckets.size()) {
            buckets.assign(buckets.size() * 4, UINT32_MAX);
            for (std::uint32_t id = 0; id < names.size(); ++id) {
                std::size_t slot = std::hash<std::string_view>{}(names[id]) & (buckets.size() - 1);
                while (buckets[slot] != UINT32_MAX) {
                    slot = (slot + 1) & (buckets.size() - 1);
                }
                buckets[slot] = id;
            }
        }
        std::size_t slot = std::hash<std::string_view>{}(name) & (buckets.size() - 1);
        while (buckets[slot] != UINT32_MAX && names[buckets[slot]] != name) {
            slot = (slot + 1) & (buckets.size() - 1);
        }
        if (buckets[slot] == UINT32_MAX) {
            buckets[slot] = static_cast<std::uint32_t>(names.size());
            names.push_back(name);
        }
        ids[row] = buckets[slot];
    }
    std::vector<std::uint32_t> sorted(names.size());
    for (std::uint32_t id = 0; id < sorted.size(); ++id) {
        sorted[id] = id;
    }
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    // Holds the row count of each id, shifted by one place; it is never summed into positions
    // itself.
    std::vector<std::uint32_t> start(names.size() + 1, 0);
    for (const std::uint32_t id : ids) {
        ++start[id + 1];
    }
    std::vector<std::uint32_t> next(start.size() - 1);
    std::uint32_t position = 0;
    for (const std::uint32_t id : sorted) {
        next[id] = position;
        position += start[id + 1];
    }
    table.order.resize(rows);
    // Going through rows in file order is what makes this placement stable.
    for (std::uint32_t row = 0; row < rows; ++row) {
        table.order[next[ids[row]]++] = row;
    }
}

const std::array<char16_t, 256>& Cp1251() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString ch = decoder(QByteArrayView(&byte, 1));
            // A byte that does not decode to exactly one UTF-16 unit shows as the replacement
            // character.
            t[static_cast<std::size_t>(b)] = ch.size() == 1 ? ch[0].unicode() : u'\uFFFD';
        }
        return t;
    }();
    return table;
}

QString Text(std::string_view bytes) {
    const auto& table = Cp1251();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[static_cast<qsizetype>(i)] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    }
    return text;
}

} // namespace

std::string_view Table::Cell(std::size_t row, int col) const {
    const std::size_t at = row * kColumns + static_cast<std::size_t>(col);
    const std::uint32_t begin = at == 0 ? 0 : ends[at - 1];
    return std::string_view(text.get() + begin, ends[at] - begin);
}

Table Load(const std::filesystem::path& file, Sort sort) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + file.string());
    }
    Table table;
    // The division drops a trailing partial record. The longest row takes 30 + 30 + 37 + 8 + 11 +
    // 11 + 3 = 130 bytes, within the 160 reserved below.
    const std::size_t records = std::filesystem::file_size(file) / kRecord;
    // Never more than the longest names, a time and three numbers a record; the rest is never touched.
    table.text.reset(new char[records * 160 + 1]);
    AskForHugePages(table.text.get(), records * 160 + 1);
    table.ends.resize(records * kColumns);
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
    char* const base = table.text.get();
    char* out = base;
    std::size_t row = 0;
    std::size_t held = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.get() + held, kBlock - held);
        if (got <= 0) {
            break;
        }
        held += static_cast<std::size_t>(got);
        std::size_t at = 0;
        // The row limit keeps writes inside text and ends if the file grows after its size was
        // taken.
        for (; at + kRecord <= held && row < records; at += kRecord, ++row) {
            out = DecodeRecord(block.get() + at, out, base, table.ends.data() + row * kColumns);
        }
        // A read may stop inside a record, so the tail moves to the front for the next read to
        // complete: of 250 bytes held, 240 are decoded and 10 kept.
        std::memmove(block.get(), block.get() + at, held - at);
        held -= at;
    }
    ::close(fd);
    // Rows() is derived from the size of ends, so this must precede the sorts in case fewer
    // records were read than the size promised.
    table.ends.resize(row * kColumns);
    sort == Sort::PrefixStableSort ? PrefixSort(table) : RankSort(table);
    return table;
}

void Paint(const Table& table, const View& view, QImage& image) {
    static const char* const headers[] = {"Фамилия", "Имя", "Отчество", "Время", "Вопросов", "Верных", "Оценка"};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(view.font);
    // Rounds up so that a partly visible last row is drawn: height 425 with rows of 24 gives 17
    // rows below the header.
    const int shownRows = (view.size.height() - view.rowHeight + view.rowHeight - 1) / view.rowHeight;
    for (int line = 0; line <= shownRows; ++line) {
        const bool header = line == 0;
        // Wraps around on the header line, where it is not used.
        const std::size_t row = static_cast<std::size_t>(line - 1);
        if (!header && row >= table.Rows()) {
            break;
        }
        int x = 0;
        for (int col = 0; col < kColumns; ++col) {
            const QRect cell(x + 2, line * view.rowHeight, view.widths[static_cast<std::size_t>(col)] - 4,
                             view.rowHeight);
            const QString text = header ? QString::fromUtf8(headers[col]) : Text(table.Cell(table.order[row], col));
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
            x += view.widths[static_cast<std::size_t>(col)];
        }
    }
}

// The grid's row 0 is its header, hence the offsets of one. Row counts are compared first, so the
// loop asks the grid only for rows it has; cells are compared as undecoded bytes.
std::string Differs(const Table& table, const TextGridModel& grid) {
    if (grid.RowCount() - 1 != static_cast<int>(table.Rows())) {
        return "rows: " + std::to_string(grid.RowCount() - 1) + " against " + std::to_string(table.Rows());
    }
    for (std::size_t row = 0; row < table.Rows(); ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const std::string_view ours = grid.Cell(col, static_cast<int>(row) + 1);
            const std::string_view floors = table.Cell(table.order[row], col);
            if (ours != floors) {
                return "row " + std::to_string(row + 1) + " column " + std::to_string(col) + ": '" + std::string(ours) +
                       "' against '" + std::string(floors) + "'";
            }
        }
    }
    return {};
}

} // namespace loadfloor
