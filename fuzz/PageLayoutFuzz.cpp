// Arbitrary lines on pages of arbitrary size in a font of arbitrary measures.

#include "fuzz/FuzzInput.h"
#include "fuzz/LayoutCheck.h"
#include "print/PageLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader input({data, size});
    // Widths in quarter pixels add up exactly, so the check measures as the layout does.
    const int base = input.Byte();
    const int spread = input.Byte();
    TextMetrics metrics;
    metrics.charWidth = [base, spread](unsigned char c) { return (base + c * spread % 61) / 4.0; };
    metrics.textHeight = input.Byte();
    metrics.fontHeight = input.Byte();
    metrics.averageCharWidth = input.Byte();
    const PageArea page{static_cast<double>(input.Number()), input.Number()};
    std::vector<std::string> lines;
    while (!input.Empty() && lines.size() < 2000) {
        lines.push_back(input.Item());
    }
    const std::vector<LaidOutPage> pages = LayOutLines(lines, metrics, page);
    CheckLayout(lines, metrics, page, pages);

    // Handed over one by one, the same pages in the same order, with the lines done never going back and no
    // line made before the page ahead of it is handed over.
    std::size_t handed = 0;
    std::size_t linesBefore = 0;
    std::size_t made = 0;
    PageByPage layout(PrintedLines(lines.size(),
                                   [&](std::size_t index) {
                                       ++made;
                                       return lines[index];
                                   }),
                      metrics, page);
    while (const std::optional<LaidOutPage> laidOut = layout.Next()) {
        FUZZ_CHECK(handed < pages.size() && laidOut->runs == pages[handed].runs);
        FUZZ_CHECK(layout.LinesDone() >= linesBefore && layout.LinesDone() <= lines.size());
        FUZZ_CHECK(made <= layout.LinesDone() + 1);
        linesBefore = layout.LinesDone();
        ++handed;
    }
    FUZZ_CHECK(handed == pages.size());
    return 0;
}
