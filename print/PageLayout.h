#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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

// The lines of a job, made one by one as the layout comes to them, so that a long job never holds them all:
// line(i) is called once for each index from 0 to count - 1, in that order. Lines already made are handed on
// the same way, each given up as it is laid out.
struct PrintedLines {
    PrintedLines() = default;
    PrintedLines(std::size_t count, std::function<std::string(std::size_t index)> line);
    PrintedLines(std::vector<std::string> lines); // NOLINT(google-explicit-constructor): made lines are lines too

    std::size_t count = 0;
    std::function<std::string(std::size_t index)> line;
};

// A piece of one line placed at (x, y), y being the top of the line. text points into the page's blocks.
struct TextRun {
    double x = 0;
    int y = 0;
    std::string_view text;

    bool operator==(const TextRun&) const = default;
};

// Lines laid out one after another, kept together: a page holds the blocks its runs come from, sharing one
// with the page before or after where a line goes on from one page to the next.
using LineBlock = std::deque<std::string>;

struct LaidOutPage {
    std::vector<TextRun> runs;
    std::vector<std::shared_ptr<const LineBlock>> blocks;
};

// Each line is written followed by a line break. Within a line, tab moves to the next stop of 8 average
// character widths, LF starts a new line, FF a new page, CR does nothing; text that does not fit the
// width goes on at the left edge of the next line. Every page begun is a page, even one left empty, but for
// a page that only the last line break began.
//
// The pages one by one, each as soon as nothing more goes on it: only the lines of the page at hand are
// made and held, so a long job can be painted and its progress shown while it is laid out.
class PageByPage {
public:
    PageByPage(PrintedLines lines, const TextMetrics& metrics, PageArea page);
    PageByPage(const PageByPage&) = delete;
    PageByPage& operator=(const PageByPage&) = delete;
    ~PageByPage();

    // The next page, or nothing after the last.
    std::optional<LaidOutPage> Next();
    // How many lines were fully laid out when the page last handed over was complete, of how many in all.
    std::size_t LinesDone() const { return linesDone_; }
    std::size_t LineCount() const { return lines_.count; }

private:
    class Typewriter;
    struct Finished {
        LaidOutPage page;
        std::size_t linesDone = 0;
    };

    PrintedLines lines_;
    std::size_t nextLine_ = 0;
    std::size_t linesDone_ = 0;
    std::deque<Finished> finished_;
    std::unique_ptr<Typewriter> typewriter_;
};

// Every page at once, as a preview holds them.
std::vector<LaidOutPage> LayOutLines(PrintedLines lines, const TextMetrics& metrics, PageArea page);
