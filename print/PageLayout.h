#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where the lines of a typewriter-style text job land on the pages, in device pixels; painting is left to
// the caller. Text is Windows-1251, one byte per character.

// The font, measured on the device it prints on.
struct TextMetrics {
    // Advance of one character. A run is as wide as the sum of its characters, so the font must be used
    // without kerning or shaping.
    std::function<double(unsigned char)> charWidth;
    int textHeight = 0; // height of a written run of text
    int fontHeight = 0; // what an empty line advances
    int averageCharWidth = 0;
};

// The printable area: output starts at its top-left corner.
struct PageArea {
    double width = 0;
    int height = 0;
};

// A piece of one line placed at (x, y), y being the top of the line. text points into the laid-out lines.
struct TextRun {
    double x = 0;
    int y = 0;
    std::string_view text;

    bool operator==(const TextRun&) const = default;
};

struct LaidOutPage {
    std::vector<TextRun> runs;
};

// Each line is written followed by a line break. Within a line, tab moves to the next stop of 8 average
// character widths, LF starts a new line, FF a new page, CR does nothing; text that does not fit the
// width goes on at the left edge of the next line. Every page begun is in the result, even one left
// empty, but for a page that only the last line break began. The runs refer to the lines, which must outlive the
// result.
std::vector<LaidOutPage> LayOutLines(std::span<const std::string> lines, const TextMetrics& metrics, PageArea page);

// Receives each page as soon as nothing more goes on it, with the number of lines fully laid out by then.
using PageSink = std::function<void(LaidOutPage&& page, std::size_t linesDone)>;

// The same pages as LayOutLines, handed over one by one in order, so that a long job can be painted and
// its progress shown while it is laid out, without holding every page at once.
void LayOutLinesPageByPage(std::span<const std::string> lines, const TextMetrics& metrics, PageArea page,
                           const PageSink& sink);
