/*
 * Makes the printed report line by line on demand. ReportLines counts the lines and gives
 * PrintedLines a function that turns an index into the title, an empty line, the header or a grid
 * row. The title is built once and kept in that function, while rows are read through a reference
 * to the grid at each call.
 */
#include "report/ReportLines.h"

#include "text/Cp1251.h"

#include <cstddef>

namespace {

constexpr std::size_t kIndent = 20;
constexpr std::size_t kColumnWidth = 22;

// Windows-1251 has one byte per character, so widths counted in bytes are widths in characters.
std::string Cp1251Of(const char8_t* utf8) {
    return EncodeCp1251(QString::fromUtf8(reinterpret_cast<const char*>(utf8)));
}

std::string Title(std::string_view group, std::string_view subject, std::string_view date) {
    static const std::string before = Cp1251Of(u8"Отчёт по тестированию группы ");
    static const std::string between = Cp1251Of(u8" по предмету ");
    std::string title(kIndent, ' ');
    title.append(before).append(group).append(between).append(subject).append(" ").append(date).append(".");
    return title;
}

const std::string& Header() {
    static const std::string header =
        Cp1251Of(u8"                    Фамилия              Имя                     Отчество               Время   "
                 u8"              Вопросов       Верных          Оценка");
    return header;
}

std::string DataLine(const TextGridModel& grid, int row) {
    std::string line(kIndent, ' ');
    line.reserve(kIndent + kColumnWidth * static_cast<std::size_t>(grid.ColCount()));
    for (int col = 0; col < grid.ColCount(); ++col) {
        const std::string_view cell = grid.Cell(col, row);
        line.append(cell);
        // A 7-byte cell gets 15 spaces, so the second column starts at byte 20 + 22 = 42. The test
        // also keeps the unsigned subtraction from wrapping.
        if (cell.size() < kColumnWidth) {
            line.append(kColumnWidth - cell.size(), ' ');
        }
    }
    return line;
}

} // namespace

PrintedLines ReportLines(const TextGridModel& grid, std::string_view group, std::string_view subject,
                         std::string_view date) {
    constexpr std::size_t kBeforeRows = 5; // title, two empty lines, header, empty line
    // Grid row 0 is not data: 4 rows give 3 data lines, 8 lines in all.
    const std::size_t rows = grid.RowCount() > 1 ? static_cast<std::size_t>(grid.RowCount()) - 1 : 0;
    return PrintedLines(kBeforeRows + rows, [&grid, title = Title(group, subject, date)](std::size_t index) {
        switch (index) {
        case 0:
            return title;
        case 3:
            return Header();
        case 1:
        case 2:
        case 4:
            return std::string();
        default:
            return DataLine(grid, static_cast<int>(index - kBeforeRows) + 1);
        }
    });
}
