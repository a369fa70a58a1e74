// Laying out a printed report on A4 pages in the printer's font, against the least any layout must do: look
// up the width of every byte of the text once.
#include "bench/LoadedGrid.h"
#include "bench/ReportText.h"
#include "bench/SideBySide.h"
#include "print/PageLayout.h"
#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "report/ResultTable.h"
#include "testkit/Fixture.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <array>

namespace {

void LayOutReport(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    TextGridModel grid(kResultColumns);
    bench::LoadPeople(grid, n);
    const std::vector<std::string> lines = bench::ReportLinesOf(grid);

    QBuffer nowhere;
    QPdfWriter printer(&nowhere);
    printer.setResolution(kPrintResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const PageArea page{static_cast<double>(area.width()), area.height()};
    const TextMetrics metrics = PrinterTextMetrics(PrinterTextFont(), &printer);
    std::array<double, 256> widths{};
    for (std::size_t byte = 0; byte < widths.size(); ++byte) {
        widths[byte] = metrics.charWidth(static_cast<unsigned char>(byte));
    }

    // Four independent sums, so that the additions need not wait for one another: the widths are whole 64ths
    // of a pixel, which add up exactly in any order.
    auto totalWidth = [&] {
        std::array<double, 4> sums{};
        for (const std::string& line : lines) {
            std::size_t i = 0;
            for (; i + sums.size() <= line.size(); i += sums.size()) {
                for (std::size_t k = 0; k < sums.size(); ++k) {
                    sums[k] += widths[static_cast<unsigned char>(line[i + k])];
                }
            }
            for (; i < line.size(); ++i) {
                sums[0] += widths[static_cast<unsigned char>(line[i])];
            }
        }
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    };

    // The floor measures what the layout places: every byte of the lines lands in some run.
    double placed = 0;
    const auto laidOut = LayOutLines(lines, metrics, page);
    for (const LaidOutPage& laidOutPage : laidOut) {
        for (const TextRun& run : laidOutPage.runs) {
            for (const char c : run.text) {
                placed += widths[static_cast<unsigned char>(c)];
            }
        }
    }
    if (placed != totalWidth()) {
        state.SkipWithError("the floor measures other text than the layout places");
        return;
    }

    // The layout takes its lines over: each round is handed a fresh copy, made untimed.
    std::vector<std::string> fresh;
    std::size_t pages = 0;
    RunSideBySide(
        state, state.range(0), 3.0, [&] { fresh = lines; },
        [&] {
            PageByPage layout(std::move(fresh), metrics, page);
            for (pages = 0; layout.Next(); ++pages) {
            }
        },
        [&] { benchmark::DoNotOptimize(totalWidth()); });
    if (pages < n / 100) {
        state.SkipWithError("too few pages for the lines");
    }
    state.counters["growth"] = 1;
}

} // namespace

BENCHMARK(LayOutReport)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
