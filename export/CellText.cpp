/*
 * Replaces each control character one for one, so a text keeps its length in characters. The
 * UTF-16, Windows-1251 and table forms share one test and so agree on what gets marked.
 */
#include "export/CellText.h"

#include "text/Cp1251.h"

namespace {

constexpr char16_t kMarked = u'\uFFFD';

bool IsControl(char16_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

} // namespace

QString WithControlsMarked(QString text) {
    for (QChar& ch : text) {
        if (IsControl(ch.unicode())) {
            ch = QChar(kMarked);
        }
    }
    return text;
}

void MarkControlBytes(std::string& line) {
    for (char& byte : line) {
        if (IsControl(static_cast<unsigned char>(byte))) {
            byte = static_cast<char>(kUnmappableByte);
        }
    }
}

const std::array<std::string, 256>& MarkedUtf8() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> bytes;
        // The counter is an int because an unsigned char would wrap from 255 to 0 and never end
        // the loop.
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            // The explicit length of 1 lets byte 0 through as a character instead of an empty
            // text.
            bytes[static_cast<std::size_t>(byte)] =
                WithControlsMarked(DecodeCp1251(std::string_view(&c, 1))).toStdString();
        }
        return bytes;
    }();
    return table;
}
