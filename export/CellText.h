#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

// How a name's text reaches a file that another program reads.

// A control character (U+0000 to U+001F, U+007F) in a cell is written as U+FFFD, the mark the program
// shows for a character it cannot show, in every format: nothing cuts a name at a NUL, splits it into lines
// or hides what it begins with.
QString WithControlsMarked(QString text);

// The same for a Windows-1251 line of a printed document: a control byte becomes the byte that shows as
// U+FFFD, so that a name neither moves the print to a new line, tab stop or page nor hides its text.
void MarkControlBytes(std::string& line);

// Windows-1251 bytes as UTF-8, control characters marked so: the table, by byte, for writers that go straight
// from the grid's cells to a file.
const std::array<std::string, 256>& MarkedUtf8();
inline void AppendMarkedUtf8(std::string& out, std::string_view cp1251) {
    const auto& utf8 = MarkedUtf8();
    for (const char c : cp1251) {
        out += utf8[static_cast<unsigned char>(c)];
    }
}
