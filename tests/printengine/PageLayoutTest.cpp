/*
 * Checks how lines of text become runs at pixel positions and how the runs are shared out among
 * pages. One table of cases, measured with a made-up font, goes through both LayOutLines, which
 * returns all pages together, and PageByPage, which returns them one by one, so both must give the
 * same result. RealFont then compares the printer font's metrics and the break of a long line with
 * Qt's own measurements. The last test moves single control bytes through a line to check the
 * search for them.
 */
#include "print/PageLayout.h"

#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "testkit/Fixture.h"
#include "text/Cp1251.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

using testkit::Cp;

// GoogleTest finds this through the namespace of TextRun, so it has to stay outside the unnamed
// namespace below. Without it a failed comparison would not show positions and text in this
// readable form.
void PrintTo(const TextRun& run, std::ostream* os) {
    *os << "(" << run.x << ", " << run.y << ", \"" << run.text << "\")";
}

namespace {

// Every character 10 px wide but 'W', 25 px: a text line advances 14 px, an empty one 9 px, tab stops
// every 40 px.
TextMetrics MadeUpFont() {
    TextMetrics metrics;
    // Two 'W' reach 50 px, past the tab stop at 40, so a tab after them goes to 80. One alone is
    // wider than the 20 px page of another case.
    metrics.charWidth = [](unsigned char c) { return c == 'W' ? 25.0 : 10.0; };
    metrics.textHeight = 12;
    metrics.fontHeight = 9;
    // Tab stops lie 8 * 5 = 40 px apart, which is four ordinary characters. "abcd" ends exactly on
    // a stop, and a tab after it moves on to 80 rather than staying at 40.
    metrics.averageCharWidth = 5;
    return metrics;
}

using Pages = std::vector<std::vector<TextRun>>;

// The expected value is a list of pages, each a list of runs {x, y, text} counted from the top
// left of its own page. Tabs and line breaks split the text and appear in no run.
struct LayoutCase {
    const char* name;
    std::vector<std::string> lines;
    PageArea page;
    Pages expected;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// Ten ordinary characters fill the width. The fifth text line ends at 70, still within 72, and the
// sixth at 84, so a page takes six. Empty lines after the fifth end at 79, 88, 97 and 106, so the
// fourth of them ends the page.
constexpr PageArea kPage{100, 100};
constexpr PageArea kWidePage{200, 100};

// On kPage a page ends once a text line ends below 100 - 2 * 14 = 72, or an empty line below 100.
const LayoutCase kCases[] = {
    {"LinesStartAtTheTopLeft", {"abc"}, kPage, {{{0, 0, "abc"}}}},
    {"TextLinesAdvanceByTextHeightPlusTwoEmptyOnesByFontHeight",
     {"a", "b", "", "", "c"},
     kPage,
     {{{0, 0, "a"}, {0, 14, "b"}, {0, 46, "c"}}}},
    {"ALineFillingTheWidthExactlyStaysWhole", {"abcdefghij"}, kPage, {{{0, 0, "abcdefghij"}}}},
    {"AWiderLineBreaksBetweenCharactersAndGoesOnAtTheLeftEdge",
     {"   defghijklmnopqrstuvwxyz", "z"},
     kPage,
     {{{0, 0, "   defghij"}, {0, 14, "klmnopqrst"}, {0, 28, "uvwxyz"}, {0, 42, "z"}}}},
    {"ACharacterWiderThanThePageStillGetsALine", {"WW"}, {20, 100}, {{{0, 0, "W"}, {0, 14, "W"}}}},
    {"TabMovesToTheNextStopOfEightAverageWidths",
     {"a\tb", "abcd\tb", "\t\tb", "WW\tWWWW"},
     kWidePage,
     {{{0, 0, "a"}, {40, 0, "b"}, {0, 14, "abcd"}, {80, 14, "b"}, {80, 28, "b"}, {0, 42, "WW"}, {80, 42, "WWWW"}}}},
    {"TabPastTheWidthStartsANewLine",
     {"abcdefg\tb", "abcdefghi\tb"},
     kPage,
     {{{0, 0, "abcdefg"}, {80, 0, "b"}, {0, 14, "abcdefghi"}, {0, 28, "b"}}}},
    {"TextAfterATabThatDoesNotFitGoesOnTheNextLine",
     {"abcdef\tbcd"},
     kPage,
     {{{0, 0, "abcdef"}, {80, 0, "bc"}, {0, 14, "d"}}}},
    // 5 px are left after the second stop: too little for the "b", which must not stand past the margin.
    {"ACharacterAfterATabStoppingJustShortOfTheMarginStartsTheNextLine",
     {"a\t\tb"},
     {85, 100},
     {{{0, 0, "a"}, {0, 14, "b"}}}},
    {"LineFeedStartsANewLine", {"ab\ncd", "e"}, kPage, {{{0, 0, "ab"}, {0, 14, "cd"}, {0, 28, "e"}}}},
    {"CarriageReturnDoesNothing", {"ab\rcd", "e"}, kPage, {{{0, 0, "ab"}, {20, 0, "cd"}, {0, 14, "e"}}}},
    {"FormFeedStartsANewPage", {"ab\fcd", "e"}, kPage, {{{0, 0, "ab"}}, {{0, 0, "cd"}, {0, 14, "e"}}}},
    {"ALineOfControlBytesOnlyIsAnEmptyLine", {"\t", "\r", "a"}, kPage, {{{0, 18, "a"}}}},
    {"APageEndsWhenATextLineEndsPastTheHeightLessTwiceItsHeight",
     {"1", "2", "3", "4", "5", "6", "7"},
     kPage,
     {{{0, 0, "1"}, {0, 14, "2"}, {0, 28, "3"}, {0, 42, "4"}, {0, 56, "5"}, {0, 70, "6"}}, {{0, 0, "7"}}}},
    {"AnEmptyLineCountsAsHeightZeroInThatTest",
     {"1", "2", "3", "4", "5", "", "", "", "", "6"},
     kPage,
     {{{0, 0, "1"}, {0, 14, "2"}, {0, 28, "3"}, {0, 42, "4"}, {0, 56, "5"}}, {{0, 0, "6"}}}},
    {"APageBegunByTheLastLineBreakIsNoBlankSheet",
     {"1", "2", "3", "4", "5", "", "", "6"},
     kPage,
     {{{0, 0, "1"}, {0, 14, "2"}, {0, 28, "3"}, {0, 42, "4"}, {0, 56, "5"}, {0, 88, "6"}}}},
    {"APageBegunByAFormFeedIsKeptEvenIfEmpty", {"a\f"}, kPage, {{{0, 0, "a"}}, {}}},
    {"ABreakInsideALineCanBeginAPage",
     {"1", "2", "3", "4", "5", "abcdefghijkl"},
     kPage,
     {{{0, 0, "1"}, {0, 14, "2"}, {0, 28, "3"}, {0, 42, "4"}, {0, 56, "5"}, {0, 70, "abcdefghij"}}, {{0, 0, "kl"}}}},
};

class PageLayout : public ::testing::TestWithParam<LayoutCase> {};

// Both TEST_P bodies below run for each case. The case name becomes part of the test name, so it
// must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(LayOutLines, PageLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The made-up widths are whole numbers and add up without rounding, so the positions can be
// written out exactly in the table.
TEST_P(PageLayout, PlacesEveryRun) {
    const LayoutCase& c = GetParam();
    const auto pages = LayOutLines(c.lines, MadeUpFont(), c.page);
    Pages runs;
    for (const auto& page : pages) {
        runs.push_back(page.runs);
    }
    EXPECT_EQ(runs, c.expected);
}

// The counter made shows how far the layout has read ahead. When a page comes, at most one line
// beyond the finished ones may have been requested: the line that is itself split by the page end.
// If the sixth line breaks there, six lines have been made while LinesDone may still say 5.
TEST_P(PageLayout, HandsOverEachPageOnceCompleteHavingMadeNoLineBeyondIt) {
    const LayoutCase& c = GetParam();
    std::size_t made = 0;
    // Declared outside the block so that the pages outlive the layout. The lambda returns copies
    // of the lines, so the runs cannot be leaning on the strings in c.lines.
    std::vector<LaidOutPage> pages;
    {
        PageByPage layout(PrintedLines(c.lines.size(),
                                       [&](std::size_t index) {
                                           // Lines must be requested in order and once each; a
                                           // skipped or repeated index fails here.
                                           EXPECT_EQ(index, made);
                                           ++made;
                                           return c.lines[index];
                                       }),
                          MadeUpFont(), c.page);
        std::size_t linesBefore = 0;
        while (std::optional<LaidOutPage> page = layout.Next()) {
            EXPECT_GE(layout.LinesDone(), linesBefore);
            EXPECT_LE(made, layout.LinesDone() + 1) << "a line beyond the page was made before the page came";
            linesBefore = layout.LinesDone();
            pages.push_back(std::move(*page));
        }
        EXPECT_EQ(made, c.lines.size());
        EXPECT_LE(layout.LinesDone(), c.lines.size());
        // Asking again after the end must give no page again.
        EXPECT_FALSE(layout.Next());
    }
    // The layout is gone: each page holds the text its runs show.
    Pages runs;
    for (const LaidOutPage& page : pages) {
        runs.push_back(page.runs);
    }
    EXPECT_EQ(runs, c.expected);
}

// The font as the printer text device uses it, on an A4 page at the printer resolution.
class RealFont : public ::testing::Test {
protected:
    RealFont() {
        printer_.setResolution(kPrintResolution);
        printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
    }

    // The margins are set to zero in the constructor, so the paint rectangle is the whole sheet,
    // in device pixels.
    PageArea A4() const {
        const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
        return {static_cast<double>(area.width()), area.height()};
    }

    // The order of these members matters: the writer needs its buffer, and the metrics need the
    // font and the writer. No painter is started on the writer; it serves only for measuring.
    QBuffer nowhere_;
    QPdfWriter printer_{&nowhere_};
    QFont font_ = PrinterTextFont();
    TextMetrics metrics_ = PrinterTextMetrics(font_, &printer_);
};

TEST_F(RealFont, ARunIsAsWideAsItsCharactersTogether) {
    // Pairs a kerning or ligature-making font would draw closer: the layout measures one character at a time.
    const std::string text = Cp("AVAWTo Ta fi ffl Yo LT 12:30:00 Отчёт ТуУу Фамилия");
    double sum = 0;
    for (const char c : text) {
        // Cyrillic bytes are negative where char is signed, hence the cast before the width is
        // looked up.
        sum += metrics_.charWidth(static_cast<unsigned char>(c));
    }
    EXPECT_NEAR(sum, QFontMetricsF(font_, &printer_).horizontalAdvance(DecodeCp1251(text)), 0.01);
    EXPECT_EQ(metrics_.textHeight, QFontMetrics(font_, &printer_).height());
    // An empty line: the 8-point size alone, in device pixels.
    EXPECT_EQ(metrics_.fontHeight, std::lround(8.0 * printer_.resolution() / 72));
    EXPECT_LT(metrics_.fontHeight, metrics_.textHeight);
    EXPECT_GT(metrics_.averageCharWidth, 0);
}

// The header has to come out as one run, and the second line, 20 spaces and seven cells of 31
// characters, has to break at the character where Qt says the width ends.
TEST_F(RealFont, TheHeaderFitsAnA4LineAndALineOfLongCellsBreaksWhereTheWidthEnds) {
    const std::string header = Cp("                    Фамилия              Имя                     Отчество"
                                  "               Время                 Вопросов       Верных          Оценка");
    std::string longCells(20, ' ');
    for (int col = 0; col < 7; ++col) {
        longCells += Cp("Константинопольский-Задунайский");
    }
    const std::vector<std::string> lines = {header, longCells};
    const auto pages = LayOutLines(lines, metrics_, A4());

    // The break measured independently: the longest start of the line that fits.
    const QFontMetricsF measure(font_, &printer_);
    std::size_t fits = 0;
    while (fits < longCells.size() &&
           measure.horizontalAdvance(DecodeCp1251(std::string_view(longCells).substr(0, fits + 1))) <= A4().width) {
        ++fits;
    }
    // Makes sure that the break falls inside the cells and that there is one at all; otherwise the
    // comparisons below would prove little.
    ASSERT_GT(fits, 20u);
    ASSERT_LT(fits, longCells.size());

    const int line = QFontMetrics(font_, &printer_).height() + 2;
    ASSERT_EQ(pages.size(), 1u);
    const std::string_view rest = std::string_view(longCells).substr(fits);
    const std::vector<TextRun> expected = {{0, 0, header}, {0, line, std::string_view(longCells).substr(0, fits)}};
    ASSERT_GE(pages[0].runs.size(), 3u);
    EXPECT_EQ(pages[0].runs[0], expected[0]);
    EXPECT_EQ(pages[0].runs[1], expected[1]);
    EXPECT_EQ(pages[0].runs[2].x, 0);
    EXPECT_EQ(pages[0].runs[2].y, 2 * line);
    // The rest may break again, so only as much of it is compared as this run holds. It must begin
    // right where the previous run stopped, with no character lost or repeated.
    EXPECT_EQ(pages[0].runs[2].text, rest.substr(0, pages[0].runs[2].text.size()));
}

} // namespace

TEST(LayOutLines, FindsEachByteThatMovesThePositionWhereverItStandsAndPassesOtherLowBytes) {
    // Long lines are searched eight bytes at a time: every position within and across those steps.
    const std::string plain(40, 'a');
    // Stops before the last position, so there is always text after the byte and a second run to
    // expect.
    for (std::size_t at = 0; at + 1 < plain.size(); ++at) {
        for (const char control : {'\t', '\n', '\f', '\r', '\x01', '\x0b'}) {
            std::string line = plain;
            line[at] = control;
            const std::vector<std::string> lines = {line};
            // The 40 characters take 400 px and a tab adds at most 40, so on this page only the
            // control byte can split the line.
            const auto pages = LayOutLines(lines, MadeUpFont(), {10000, 100000});
            std::vector<TextRun> runs;
            for (const auto& page : pages) {
                runs.insert(runs.end(), page.runs.begin(), page.runs.end());
            }
            const bool moves = control == '\t' || control == '\n' || control == '\f' || control == '\r';
            const std::string_view before = std::string_view(line).substr(0, at);
            const std::string_view after = std::string_view(line).substr(at + 1);
            std::vector<std::string_view> texts;
            for (const TextRun& run : runs) {
                texts.push_back(run.text);
            }
            std::vector<std::string_view> expected;
            // A byte that does not move the position stays inside the text, and the line remains
            // one run.
            if (!moves) {
                expected = {line};
            } else if (at == 0) {
                // Nothing stands before the byte, and an empty piece makes no run.
                expected = {after};
            } else {
                expected = {before, after};
            }
            ASSERT_EQ(texts, expected) << "byte " << int(control) << " at " << at;
            // A form feed gives two pages even at position 0, where the first page has no runs.
            ASSERT_EQ(pages.size(), control == '\f' ? 2u : 1u) << at;
            if (control == '\r') {
                // The text goes on where it stopped instead of returning to the left edge: with
                // the byte at 3, the second run starts at 30.
                EXPECT_EQ(runs.back().x, 10.0 * static_cast<double>(at)) << at;
            }
        }
    }
}
