#include "export/CsvWriter.h"

#include "export/CellText.h"
#include "text/Cp1251.h"

#include <QIODevice>
#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace {

constexpr char kSeparator = ';';
constexpr std::string_view kApostrophe = "'";
constexpr std::string_view kWordJoiner = "\u2060";
constexpr std::size_t kChunkBytes = 1 << 16;

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool IsSpace(unsigned char byte) {
    return byte == ' ' || byte == 0xA0; // the space and the no-break space of the code page
}

// The first byte that shows something: spaces, control characters and unmappable ones are looked past.
std::size_t FirstShown(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!IsSpace(byte) && !IsControl(byte) && byte != kUnmappableByte) {
            break;
        }
        ++i;
    }
    return i;
}

bool LooksLikeFormula(std::string_view text) {
    const std::size_t first = FirstShown(text);
    return first < text.size() && std::string_view("=+-@").find(text[first]) != std::string_view::npos;
}

// The byte in upper case, for the code page's Latin and Cyrillic letters.
unsigned char Upper(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0) {
        return static_cast<unsigned char>(byte - 0x20);
    }
    return byte;
}

bool IsTruthValue(std::string_view text) {
    // In Windows-1251, upper case.
    static constexpr std::array<std::string_view, 6> words = {
        "TRUE", "FALSE", "\xC8\xD1\xD2\xC8\xCD\xC0", "\xCB\xCE\xC6\xDC", "WAHR", "FALSCH"};
    for (const std::string_view word : words) {
        if (word.size() != text.size()) {
            continue;
        }
        std::size_t i = 0;
        while (i < word.size() && Upper(static_cast<unsigned char>(text[i])) == static_cast<unsigned char>(word[i])) {
            ++i;
        }
        if (i == word.size()) {
            return true;
        }
    }
    return false;
}

// Whether an import could take the text for a number, date, time, amount or truth value: it begins with a
// digit, a sign, a decimal mark, a parenthesis or a currency sign (the code page's $, € and ¤), or is a truth
// value, once its spaces are trimmed.
bool ReadsAsAValue(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && IsSpace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    const auto first = static_cast<unsigned char>(text[begin]);
    return (first >= '0' && first <= '9') ||
           std::string_view("$.,+-(").find(static_cast<char>(first)) != std::string_view::npos || first == 0x88 ||
           first == 0xA4 || IsTruthValue(text.substr(begin, end - begin));
}

// A field of text, as the window shows it, led by the mark that keeps a spreadsheet from evaluating or
// converting it, and quoted where an import would split or trim it.
void AppendText(std::string& out, std::string_view text, bool markValues) {
    const std::size_t start = out.size();
    std::string_view lead;
    if (LooksLikeFormula(text)) {
        lead = kApostrophe;
    } else if (markValues && ReadsAsAValue(text)) {
        lead = kWordJoiner;
    }
    out += lead;
    const auto& utf8 = MarkedUtf8();
    bool quoted = !text.empty() && ((lead.empty() && text.front() == ' ') || text.back() == ' ');
    for (const char c : text) {
        if (c == ';' || c == ',' || c == '"') {
            quoted = true;
            if (c == '"') {
                out += '"';
            }
        }
        out += utf8[static_cast<unsigned char>(c)];
    }
    if (quoted) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

void AppendCell(std::string& out, const ExportTable& table, int col, int row) {
    const std::string_view text = table.cells.Cell(col, row);
    switch (table.kinds.at(static_cast<std::size_t>(col))) {
    case CellKind::Integer: {
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) {
            std::array<char, 24> digits{};
            const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
            out.append(digits.data(), written.ptr);
            return;
        }
        if (table.Decimal(col, row)) {
            // A mean as the window shows it, in the locale's own decimal mark.
            AppendText(out, text, false);
            return;
        }
        break;
    }
    case CellKind::Time:
        // The program's own time of day, written as shown.
        AppendText(out, text, false);
        return;
    case CellKind::Text:
        break;
    }
    AppendText(out, text, true);
}

// The file's bytes, a chunk of whole lines at a time.
template <class Out> void WriteCsv(const ExportTable& table, Out&& out) {
    std::string chunk = "\xEF\xBB\xBF";
    chunk.reserve(kChunkBytes + 4096);
    const auto endLine = [&] {
        chunk += "\r\n";
        if (chunk.size() >= kChunkBytes) {
            out(chunk);
            chunk.clear();
        }
    };
    for (int col = 0; col < table.Columns(); ++col) {
        if (col > 0) {
            chunk += kSeparator;
        }
        AppendText(chunk, table.cells.Cell(col, 0), true);
    }
    endLine();
    for (const int row : table.DataRows()) {
        for (int col = 0; col < table.Columns(); ++col) {
            if (col > 0) {
                chunk += kSeparator;
            }
            AppendCell(chunk, table, col, row);
        }
        endLine();
    }
    out(chunk);
}

} // namespace

QByteArray CsvText(const ExportTable& table) {
    QByteArray bytes;
    WriteCsv(table,
             [&](const std::string& chunk) { bytes.append(chunk.data(), static_cast<qsizetype>(chunk.size())); });
    return bytes;
}

WriteResult WriteCsvFile(const ExportTable& table, const QString& path) {
    return WriteFile(path, [&](OutputFile& out) {
        // The file's device keeps its first failure.
        WriteCsv(table, [&](const std::string& chunk) {
            out.Device().write(chunk.data(), static_cast<qint64>(chunk.size()));
        });
        return WriteResult{};
    });
}
