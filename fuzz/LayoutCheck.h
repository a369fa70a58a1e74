#pragma once

#include "fuzz/FuzzCheck.h"
#include "print/PageLayout.h"

#include <cmath>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

// What every layout of any lines must keep: all text and only text, in order, each piece on the page and in
// a line the page holds,
// nothing overprinted, and pieces placed only at the line's start, where the text before ended or at a
// tab stop.
inline void CheckLayout(std::span<const std::string> lines, const TextMetrics& metrics, PageArea page,
                        const std::vector<LaidOutPage>& pages) {
    FUZZ_CHECK(!pages.empty());
    std::string expected;
    std::size_t breaks = 1;
    for (const std::string& line : lines) {
        ++breaks;
        for (const char c : line) {
            if (c == '\t' || c == '\n' || c == '\f' || c == '\r') {
                ++breaks;
            } else {
                expected += c;
                ++breaks; // a character may be wrapped onto a line of its own
            }
        }
    }
    FUZZ_CHECK(pages.size() <= breaks);

    const double stop = metrics.averageCharWidth * 8.0;
    const auto isTabStop = [&](double x) { return stop > 0 && std::fmod(x, stop) == 0; };
    std::string written;
    for (const LaidOutPage& laidOut : pages) {
        std::map<int, double> lineEnd; // by y: where the last piece on that line ended
        for (const TextRun& run : laidOut.runs) {
            FUZZ_CHECK(!run.text.empty());
            bool inALine = false;
            for (const auto& block : laidOut.blocks) {
                for (const std::string& line : *block) {
                    inALine = inALine || (run.text.data() >= line.data() &&
                                          run.text.data() + run.text.size() <= line.data() + line.size());
                }
            }
            FUZZ_CHECK(inALine);
            double width = 0;
            for (const char c : run.text) {
                FUZZ_CHECK(c != '\t' && c != '\n' && c != '\f' && c != '\r');
                width += metrics.charWidth(static_cast<unsigned char>(c));
            }
            FUZZ_CHECK(run.y >= 0 && run.y <= page.height);
            FUZZ_CHECK(run.x >= 0);
            FUZZ_CHECK(run.x + width <= page.width + 1e-9 || (run.x == 0 && run.text.size() == 1));
            const auto before = lineEnd.find(run.y);
            if (before == lineEnd.end()) {
                FUZZ_CHECK(run.x == 0 || isTabStop(run.x));
            } else {
                FUZZ_CHECK(run.x == before->second || (run.x > before->second && isTabStop(run.x)));
            }
            lineEnd[run.y] = run.x + width;
            written += run.text;
        }
    }
    FUZZ_CHECK(written == expected);
}
