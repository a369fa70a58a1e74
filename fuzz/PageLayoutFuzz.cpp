// Arbitrary lines on pages of arbitrary size in a font of arbitrary measures.

#include "fuzz/FuzzInput.h"
#include "fuzz/LayoutCheck.h"
#include "print/PageLayout.h"

#include <cstdint>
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
    CheckLayout(lines, metrics, page, LayOutLines(lines, metrics, page));
    return 0;
}
