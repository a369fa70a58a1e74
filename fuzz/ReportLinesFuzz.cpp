// Arbitrary cell bytes (tab, LF, FF and CR among them) and list texts made into the printed report's lines,
// and those laid out on a printer's page.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/LayoutCheck.h"
#include "print/PageLayout.h"
#include "report/ReportLines.h"
#include "report/ResultTable.h"
#include "text/Cp1251.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kIndent = 20;
constexpr std::size_t kColumnWidth = 22;

std::string Cp(const char8_t* utf8) {
    return EncodeCp1251(QString::fromUtf8(reinterpret_cast<const char*>(utf8)));
}

// A line holds the row's cells in order, each but one of 22 bytes or more followed by spaces up to 22.
void CheckDataLine(const std::string& line, const TextGridModel& grid, int row) {
    FUZZ_CHECK(line.compare(0, kIndent, std::string(kIndent, ' ')) == 0);
    std::size_t pos = kIndent;
    for (int col = 0; col < grid.ColCount(); ++col) {
        const std::string_view cell = grid.Cell(col, row);
        FUZZ_CHECK(line.compare(pos, cell.size(), cell) == 0);
        pos += cell.size();
        if (cell.size() < kColumnWidth) {
            const std::size_t fill = kColumnWidth - cell.size();
            FUZZ_CHECK(line.compare(pos, fill, std::string(fill, ' ')) == 0);
            pos += fill;
        }
    }
    FUZZ_CHECK(pos == line.size());
}

// About "MS Sans Serif" at 8 points on an A4 page at 600 dpi.
TextMetrics PrinterLike() {
    TextMetrics metrics;
    metrics.charWidth = [](unsigned char c) { return c < 0x20 ? 0.0 : 30.0 + (c % 7) * 4.25; };
    metrics.textHeight = 77;
    metrics.fontHeight = 75;
    metrics.averageCharWidth = 33;
    return metrics;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader input({data, size});
    const std::string group = input.Item();
    const std::string subject = input.Item();
    const std::string date = input.Item();
    TextGridModel grid(kResultColumns);
    PrepareTable(grid);
    grid.SetRowCount(1 + 1 + input.Byte() % 64);
    for (int row = 1; row < grid.RowCount() && !input.Empty(); ++row) {
        for (int col = 0; col < kResultColumns; ++col) {
            grid.SetCell(col, row, input.Item());
        }
    }

    const PrintedLines report = ReportLines(grid, group, subject, date);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < report.count; ++i) {
        lines.push_back(report.line(i));
    }
    FUZZ_CHECK(lines.size() == static_cast<std::size_t>(grid.RowCount()) - 1 + 5);
    FUZZ_CHECK(lines[0] == std::string(kIndent, ' ') + Cp(u8"Отчёт по тестированию группы ") + group +
                               Cp(u8" по предмету ") + subject + " " + date + ".");
    FUZZ_CHECK(lines[1].empty() && lines[2].empty() && lines[4].empty());
    FUZZ_CHECK(lines[3].size() == 147);
    for (int row = 1; row < grid.RowCount(); ++row) {
        CheckDataLine(lines[static_cast<std::size_t>(row) + 4], grid, row);
    }

    const TextMetrics metrics = PrinterLike();
    const PageArea page{4760, 6814};
    CheckLayout(lines, metrics, page, LayOutLines(lines, metrics, page));
    return 0;
}
