// The printed report of a large table: its lines built from the grid and laid out on printer pages,
// against the least that can give the same text: every byte of the lines written once into one buffer
// of the right size.
#include "bench/LoadedGrid.h"
#include "bench/ReportText.h"
#include "bench/SideBySide.h"
#include "print/PageLayout.h"
#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "report/ReportLines.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kIndent = 20;
constexpr std::size_t kColumnWidth = 22;

// The report's bytes, lines joined by line breaks, in a buffer allocated once.
std::string ReportBytes(const TextGridModel& grid, const std::string& title, const std::string& header) {
    auto paddedWidth = [](std::size_t cell) { return std::max(cell, kColumnWidth); };
    std::size_t size = title.size() + 1 + 2 + header.size() + 1 + 1;
    for (int row = 1; row < grid.RowCount(); ++row) {
        size += kIndent + 1;
        for (int col = 0; col < grid.ColCount(); ++col) {
            size += paddedWidth(grid.Cell(col, row).size());
        }
    }
    std::string bytes;
    bytes.reserve(size);
    bytes.append(title).append("\n\n\n").append(header).append("\n\n");
    for (int row = 1; row < grid.RowCount(); ++row) {
        bytes.append(kIndent, ' ');
        for (int col = 0; col < grid.ColCount(); ++col) {
            const std::string_view cell = grid.Cell(col, row);
            bytes.append(cell).append(paddedWidth(cell.size()) - cell.size(), ' ');
        }
        bytes.push_back('\n');
    }
    return bytes;
}

void BuildAndLayOut(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    TextGridModel grid(kResultColumns);
    bench::LoadPeople(grid, n);

    // The device the report goes to: the printer's resolution and an A4 page with its usual margins.
    QBuffer nowhere;
    QPdfWriter printer(&nowhere);
    printer.setResolution(kPrintResolution);
    const QFont font = PrinterTextFont();
    const TextMetrics metrics = PrinterTextMetrics(font, &printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const PageArea page{static_cast<double>(area.width()), area.height()};

    // The title and header as the report has them, taken from one build so that the floor writes the same.
    const std::vector<std::string> sample = bench::ReportLinesOf(grid);
    std::size_t pages = 0;
    RunSideBySide(
        state, state.range(0), 2.0, [] {},
        [&] {
            PageByPage layout(ReportLines(grid, bench::kGroup, bench::kSubject, bench::kDate), metrics, page);
            for (pages = 0; layout.Next(); ++pages) {
            }
        },
        [&] {
            auto bytes = ReportBytes(grid, sample[0], sample[3]);
            benchmark::DoNotOptimize(bytes);
        });
    std::size_t sampleBytes = 0;
    for (const auto& line : sample) {
        sampleBytes += line.size() + 1;
    }
    if (pages < 2 || ReportBytes(grid, sample[0], sample[3]).size() != sampleBytes) {
        state.SkipWithError("the report is not what the floor writes");
    }
    state.counters["pages"] = static_cast<double>(pages);
}

} // namespace

BENCHMARK(BuildAndLayOut)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
