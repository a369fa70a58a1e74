#pragma once

#include "data/ResultRecord.h"
#include "ui/LongTimeFormat.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

// A time format taken apart once, so that each time of day is then written with integer arithmetic. The
// text is exactly what QLocale gives for the same format and locale, in Windows-1251.
class TimeOfDayFormat {
public:
    TimeOfDayFormat(const QString& format, const QLocale& locale = QLocale::system());

    // Time of day of a date-time counted in days, rounded to whole milliseconds; nothing when the value is
    // not a finite date-time in the years 1 to 9999.
    void Append(double testTime, std::string& out) const;
    std::string Text(double testTime) const;
    // The most bytes a time takes, when it is written without QLocale (WriteAt); nothing otherwise.
    std::optional<std::size_t> MostBytes() const;
    // Writes the time at out, which has room for MostBytes(); returns where its text ends.
    char* WriteAt(double testTime, char* out) const;

private:
    enum class Field : unsigned char { Literal, Hour, Hour12, Minute, Second, Millis, MillisTrimmed, AmPm };
    // A number's text: its bytes and, last, how many there are.
    using NumberText = std::array<char, 4>;
    struct Piece {
        Field field;
        int width;        // digits at least, for the numbers
        std::string text; // Literal: the text; AmPm: the morning text, afternoon in `afternoon`
        std::string afternoon;
        std::vector<NumberText> numbers; // the numbers' texts, by value
    };

    // Where a number of fixed width goes in a time of fixed length.
    struct Slot {
        std::size_t at;
        Field field;
        int width;
    };

    NumberText Number(unsigned value, int width) const;
    char* Write(long long ms, char* out) const;
    char* WriteFixed(long long ms, char* out) const;

    QString format_;
    QLocale locale_;
    std::vector<Piece> pieces_;
    std::array<char, 10> digits_{};                // each of the locale's digits is one byte in Windows-1251
    std::array<std::array<char, 2>, 100> pairs_{}; // 00 to 99 in those digits
    std::size_t longest_ = 0;                      // the most bytes a time can take
    // When every number has a fixed width and no morning or afternoon is named (as in "HH:mm:ss"), each time
    // is this text with the numbers' digits written over.
    std::optional<std::string> fixedText_;
    std::vector<Slot> slots_;
    // A format holding what has no integer form here (the time zone): every time goes through QLocale.
    bool throughLocale_ = false;
};

// Time of day of a date-time counted in days in the given format; see TimeOfDayFormat.
std::string TimeOfDayText(double testTime, const QString& format);

// The seven cells of a record's row, in column order.
std::array<std::string, 7> ResultCells(const TResultRec& rec, const TimeOfDayFormat& timeFormat);
