#include "print/PageLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kFormFeed = '\f';
constexpr char kCarriageReturn = '\r';
constexpr int kCharsPerTabStop = 8;
constexpr int kLineGap = 2; // added below every line that holds text

bool IsControl(char c) {
    return c == kTab || c == kLineFeed || c == kFormFeed || c == kCarriageReturn;
}

// Where the next of the bytes that move the position stands from `from` on, or the end. Eight bytes at a time
// pass at once when none is below 14, as in a report line, which holds letters, digits and spaces only.
std::size_t NextControl(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    constexpr std::uint64_t kBelow = kEveryByte * (kCarriageReturn + 1);
    std::size_t i = from;
    while (i < text.size()) {
        if (i + sizeof(std::uint64_t) <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (((word - kBelow) & ~word & kHighBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        for (const std::size_t end = std::min(i + sizeof(std::uint64_t), text.size()); i < end; ++i) {
            if (IsControl(text[i])) {
                return i;
            }
        }
    }
    return text.size();
}

} // namespace

class PageByPage::Typewriter {
public:
    Typewriter(const TextMetrics& metrics, PageArea page, std::deque<Finished>& finished)
        : metrics_(metrics), page_(page), finished_(finished) {
        // Every byte is measured once: a job of any length costs one pass over its text.
        for (std::size_t byte = 0; byte < widths_.size(); ++byte) {
            widths_[byte] = metrics.charWidth(static_cast<unsigned char>(byte));
        }
    }

    void WriteLine(std::string&& text) {
        // The lines of a page go into one block, not one allocation each; a block handed over with a page
        // is never added to again.
        if (!block_ || blockHandedOver_) {
            block_ = std::make_shared<LineBlock>();
            blockHandedOver_ = false;
        }
        const std::string_view line = block_->emplace_back(std::move(text));
        std::size_t start = 0;
        for (std::size_t i = NextControl(line, 0); i < line.size(); i = NextControl(line, start)) {
            const char c = line[i];
            WriteText(line.substr(start, i - start));
            start = i + 1;
            switch (c) {
            case kTab:
                Tab();
                break;
            case kLineFeed:
                NewLine();
                break;
            case kFormFeed:
                NewPage();
                break;
            default:
                break;
            }
        }
        WriteText(line.substr(start));
        const std::size_t before = pagesDone_;
        NewLine();
        pageBegunByLineBreak_ = pagesDone_ != before;
        ++linesDone_;
    }

    void Finish() {
        // The last line break may begin a page that nothing is written on: no blank sheet for that.
        if (!(pageBegunByLineBreak_ && pagesDone_ > 0 && current_.runs.empty())) {
            EndPage();
        }
    }

private:
    double Width(char c) const { return widths_[static_cast<unsigned char>(c)]; }

    // Four sums side by side: a font's advances are whole 64ths of a pixel, which add up exactly in any order.
    double WidthOf(std::string_view text) const {
        std::array<double, 4> sums{};
        std::size_t i = 0;
        for (; i + sums.size() <= text.size(); i += sums.size()) {
            for (std::size_t k = 0; k < sums.size(); ++k) {
                sums[k] += Width(text[i + k]);
            }
        }
        for (; i < text.size(); ++i) {
            sums[0] += Width(text[i]);
        }
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

    void Place(std::string_view text) {
        current_.runs.push_back({x_, y_, text});
        if (current_.blocks.empty() || current_.blocks.back() != block_) {
            current_.blocks.push_back(block_);
        }
    }

    void WriteText(std::string_view text) {
        // Most text fits where it stands: measured at once, and character by character only where it breaks.
        if (!text.empty()) {
            const double width = WidthOf(text);
            if (x_ + width <= page_.width) {
                Place(text);
                lineHeight_ = std::max(lineHeight_, metrics_.textHeight + kLineGap);
                x_ += width;
                return;
            }
        }
        while (!text.empty()) {
            double width = 0;
            std::size_t fits = 0;
            while (fits < text.size() && x_ + width + Width(text[fits]) <= page_.width) {
                width += Width(text[fits]);
                ++fits;
            }
            if (fits == 0 && x_ == 0) {
                // A character wider than the page still gets a line of its own.
                width = Width(text[0]);
                fits = 1;
            }
            if (fits > 0) {
                Place(text.substr(0, fits));
                lineHeight_ = std::max(lineHeight_, metrics_.textHeight + kLineGap);
                text.remove_prefix(fits);
            }
            if (text.empty()) {
                x_ += width;
            } else {
                NewLine();
            }
        }
    }

    void Tab() {
        const double stop = static_cast<double>(metrics_.averageCharWidth) * kCharsPerTabStop;
        if (stop <= 0) {
            return;
        }
        x_ = (std::floor(x_ / stop) + 1) * stop;
        if (x_ > page_.width) {
            NewLine();
        }
    }

    void NewLine() {
        const int ended = lineHeight_;
        x_ = 0;
        y_ += ended > 0 ? ended : metrics_.fontHeight;
        lineHeight_ = 0;
        if (y_ > page_.height - 2 * ended) {
            NewPage();
        }
    }

    void EndPage() {
        ++pagesDone_;
        finished_.push_back({std::exchange(current_, {}), linesDone_});
        blockHandedOver_ = true;
    }

    void NewPage() {
        EndPage();
        x_ = 0;
        y_ = 0;
        lineHeight_ = 0;
    }

    TextMetrics metrics_;
    PageArea page_;
    std::array<double, 256> widths_{};
    std::deque<Finished>& finished_;
    std::shared_ptr<LineBlock> block_; // holds the line being written
    bool blockHandedOver_ = false;
    LaidOutPage current_;
    std::size_t pagesDone_ = 0;
    std::size_t linesDone_ = 0;
    double x_ = 0;
    int y_ = 0;
    int lineHeight_ = 0; // of the line being written; 0 while it holds no text
    bool pageBegunByLineBreak_ = false;
};

PrintedLines::PrintedLines(std::size_t count, std::function<std::string(std::size_t index)> line)
    : count(count), line(std::move(line)) {}

PrintedLines::PrintedLines(std::vector<std::string> lines) : count(lines.size()) {
    line = [made = std::make_shared<std::vector<std::string>>(std::move(lines))](std::size_t index) {
        return std::move((*made)[index]);
    };
}

PageByPage::PageByPage(PrintedLines lines, const TextMetrics& metrics, PageArea page)
    : lines_(std::move(lines)), typewriter_(std::make_unique<Typewriter>(metrics, page, finished_)) {}

PageByPage::~PageByPage() = default;

std::optional<LaidOutPage> PageByPage::Next() {
    while (finished_.empty() && typewriter_) {
        if (nextLine_ < lines_.count) {
            typewriter_->WriteLine(lines_.line(nextLine_++));
        } else {
            typewriter_->Finish();
            typewriter_.reset();
        }
    }
    if (finished_.empty()) {
        return std::nullopt;
    }
    Finished next = std::move(finished_.front());
    finished_.pop_front();
    linesDone_ = next.linesDone;
    return std::move(next.page);
}

std::vector<LaidOutPage> LayOutLines(PrintedLines lines, const TextMetrics& metrics, PageArea page) {
    std::vector<LaidOutPage> pages;
    PageByPage layout(std::move(lines), metrics, page);
    while (std::optional<LaidOutPage> next = layout.Next()) {
        pages.push_back(std::move(*next));
    }
    return pages;
}
