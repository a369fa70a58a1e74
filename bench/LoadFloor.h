#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

class TextGridModel;

// The least a load of a result file must do, written without any code of the program: read the file in
// large blocks, decode every field of every record into its text (names as they are, Windows-1251; the time
// as HH:mm:ss, the long time format of the locale every benchmark runs in; the three numbers in decimal),
// put the rows in the stable order of the surnames' unsigned bytes, and draw the rows that fit the view,
// with the header, in the view's font into an image of its size.
namespace loadfloor {

inline constexpr int kColumns = 7;

struct Table {
    std::unique_ptr<char[]> text;     // every cell of every row, in file order
    std::vector<std::uint32_t> ends;  // per cell, where it ends in text
    std::vector<std::uint32_t> order; // the rows, sorted

    std::size_t Rows() const { return ends.size() / kColumns; }
    std::string_view Cell(std::size_t row, int col) const;
};

// How the rows are put in order: a stable comparison sort on the first 16 bytes packed as two big-endian
// words, or the distinct surnames ranked once and the rows placed by counting.
enum class Sort { PrefixStableSort, RankCountingSort };

Table Load(const std::filesystem::path& file, Sort sort);

// The report window's grid: its size, and the font and column widths it draws with.
struct View {
    QSize size;
    QFont font;
    std::vector<int> widths;
    int rowHeight = 24;
};
void Paint(const Table& table, const View& view, QImage& image);

// Whether the floor's table, in its order, is the grid's cell for cell; what differs first, when not.
std::string Differs(const Table& table, const TextGridModel& grid);

} // namespace loadfloor
