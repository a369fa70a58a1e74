/*
 * Turns a date-time in days into time-of-day text, and a result record into its seven cells. The
 * constructor of TimeOfDayFormat parses the format into pieces and renders the texts of their
 * numbers beforehand, so that writing a time is mostly copying. Append goes through QLocale when
 * throughLocale_ is set and otherwise calls WriteAt, which uses WriteFixed if fixedText_ is set
 * and Write if not. Those two write into the caller's buffer without checking its size, so
 * longest_ must cover all the bytes they touch.
 */
#include "report/ResultCells.h"

#include "text/Cp1251.h"

#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Date-times of 1 January 0001 and 31 December 9999 (its end), in days since 30 December 1899.
constexpr double kFirstDay = -693593.0;
constexpr double kEndOfLastDay = 2958466.0;
constexpr long long kMsPerDay = 86400000;

template <class T> std::string Decimal(T value) {
    // Sixteen bytes hold any 32-bit integer, which takes at most 11 characters with its sign. The
    // conversion's error code is not looked at, so a wider type would need a larger buffer.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

// The milliseconds since midnight of a date-time in days, or -1 for one that is none. The whole date-time
// is rounded, so 23:59:59.9996 is midnight; before 1899 the fraction counts forward.
long long MillisOfDay(double testTime) {
    // This comes before the rounding because llround has no defined result for NaN or for a value
    // too large for long long.
    if (!std::isfinite(testTime) || testTime < kFirstDay || testTime >= kEndOfLastDay) {
        return -1;
    }
    // Dropping the sign before the remainder makes the fraction count forward for negative values
    // too: -1.25 gives -108000000, then 108000000, and the remainder 21600000 is 06:00.
    return std::llabs(std::llround(testTime * static_cast<double>(kMsPerDay))) % kMsPerDay;
}

// How often the character at i repeats from there on.
qsizetype RepeatCount(const QString& format, qsizetype i) {
    qsizetype j = i + 1;
    while (j < format.size() && format[j] == format[i]) {
        ++j;
    }
    return j - i;
}

// The text of a quoted part starting at i, which is moved past it; two quotes stand for one.
QString QuotedText(const QString& format, qsizetype& i) {
    ++i;
    if (i == format.size()) {
        return {};
    }
    // Two quotes in a row outside a quoted part are one quote by themselves, and no quoted part is
    // opened.
    if (format[i] == u'\'') {
        ++i;
        return QStringLiteral("'");
    }
    QString text;
    // Only a single quote ends the part, so 'o''clock' gives o'clock. Without a closing quote the
    // rest of the format is taken as text.
    while (i < format.size()) {
        if (format[i] == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            break;
        }
        text += format[i++];
    }
    if (i < format.size()) {
        ++i;
    }
    return text;
}

// A marker of the morning or afternoon anywhere outside quotes turns the hours into a twelve-hour clock.
bool HasAmPm(const QString& format) {
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            // Called only to move i past the quoted part, so that a letter inside it is not taken
            // for a marker.
            QuotedText(format, i);
            continue;
        }
        if (format[i] == u'a' || format[i] == u'A') {
            return true;
        }
        ++i;
    }
    return false;
}

} // namespace

TimeOfDayFormat::TimeOfDayFormat(const QString& format, const QLocale& locale) : format_(format), locale_(locale) {
    for (unsigned d = 0; d < digits_.size(); ++d) {
        // Formatting the seconds 0 to 9 yields the digits as this locale writes them. If one is
        // not a single byte in Windows-1251, the digit tables cannot represent it and times go
        // through QLocale.
        const std::string digit = EncodeCp1251(locale.toString(QTime(0, 0, static_cast<int>(d)), u"s"));
        throughLocale_ = throughLocale_ || digit.size() != 1;
        digits_[d] = digit.empty() ? '0' : digit[0];
    }
    for (unsigned value = 0; value < pairs_.size(); ++value) {
        pairs_[value] = {digits_[value / 10], digits_[value % 10]};
    }
    const bool twelveHours = HasAmPm(format);
    // Extends the last piece when that is already a literal, so neighbouring quoted and plain text
    // are written with one copy.
    auto literal = [&](const QString& text) {
        if (pieces_.empty() || pieces_.back().field != Field::Literal) {
            pieces_.push_back({Field::Literal, 0, {}, {}, {}});
        }
        pieces_.back().text += EncodeCp1251(text);
    };
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            literal(QuotedText(format, i));
            continue;
        }
        const QChar ch = format[i];
        const qsizetype repeat = RepeatCount(format, i);
        // A field takes at most two letters of its run and the rest are parsed as a new field:
        // "HHH" gives the hour in two digits, then again without padding.
        const int upToTwo = repeat >= 2 ? 2 : 1;
        switch (ch.unicode()) {
        case u'h':
            pieces_.push_back({twelveHours ? Field::Hour12 : Field::Hour, upToTwo, {}, {}, {}});
            i += upToTwo;
            break;
        case u'H':
            pieces_.push_back({Field::Hour, upToTwo, {}, {}, {}});
            i += upToTwo;
            break;
        case u'm':
            pieces_.push_back({Field::Minute, upToTwo, {}, {}, {}});
            i += upToTwo;
            break;
        case u's':
            pieces_.push_back({Field::Second, upToTwo, {}, {}, {}});
            i += upToTwo;
            break;
        case u'z':
            pieces_.push_back({repeat >= 3 ? Field::Millis : Field::MillisTrimmed, 3, {}, {}, {}});
            // Fewer than three letters are consumed one at a time, so "zz" yields the trimmed
            // milliseconds twice.
            i += repeat >= 3 ? 3 : 1;
            // Trailing zeros are cut a code unit at a time, which splits a zero beyond the BMP.
            throughLocale_ = throughLocale_ || (repeat < 3 && locale.zeroDigit().size() != 1);
            break;
        case u'a':
        case u'A': {
            // "a" and "ap" in lower case, "A" and "AP" in upper, "aP" and "Ap" as the locale writes them.
            const bool pair = i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            const bool upper = ch == u'A';
            const bool cased = !pair || format[i + 1] == (upper ? u'P' : u'p');
            const auto text = [&](const QString& marker) {
                return EncodeCp1251(!cased ? marker : upper ? marker.toUpper() : marker.toLower());
            };
            pieces_.push_back({Field::AmPm, 0, text(locale.amText()), text(locale.pmText()), {}});
            i += pair ? 2 : 1;
            break;
        }
        case u't':
            // No piece is made for this letter, so pieces_ does not describe the whole format and
            // must not be used for writing.
            throughLocale_ = true;
            i += 1;
            break;
        default:
            literal(QString(repeat, ch));
            i += repeat;
            break;
        }
    }
    std::string fixed;
    bool isFixed = true;
    for (const Piece& piece : pieces_) {
        if (piece.field == Field::Literal) {
            fixed += piece.text;
            continue;
        }
        // An hour in "H" takes one or two bytes and would shift the text after it, so one such
        // field rules out the fixed text.
        const bool fixedWidth = piece.field == Field::Millis ||
                                (piece.width == 2 && piece.field != Field::AmPm && piece.field != Field::MillisTrimmed);
        isFixed = isFixed && fixedWidth;
        // The offset is taken before the placeholder digits are appended: "HH:mm:ss" gives slots
        // at 0, 3 and 6 in a text of 8 bytes.
        slots_.push_back({fixed.size(), piece.field, piece.width});
        fixed.append(static_cast<std::size_t>(std::max(piece.width, 0)), digits_[0]);
    }
    // The offsets in slots_ hold only when this is set. A format without any field, even an empty
    // one, counts as fixed and has no slots.
    if (isFixed) {
        fixedText_ = fixed;
    }
    for (Piece& piece : pieces_) {
        switch (piece.field) {
        case Field::Literal:
            longest_ += piece.text.size();
            continue;
        case Field::AmPm:
            longest_ += std::max(piece.text.size(), piece.afternoon.size());
            continue;
        case Field::Hour:
        case Field::Minute:
        case Field::Second:
        case Field::Millis:
            // Hours share the bound of 60, although only 0 to 23 are looked up.
            for (unsigned value = 0; value < (piece.field == Field::Millis ? 1000u : 60u); ++value) {
                piece.numbers.push_back(Number(value, piece.width));
            }
            break;
        case Field::Hour12:
            // Indexed by the hour of the day, so Write needs no conversion: 0 and 12 give 12, and
            // 13 gives 1.
            for (unsigned hour = 0; hour < 24; ++hour) {
                piece.numbers.push_back(Number(hour == 0 ? 12 : hour > 12 ? hour - 12 : hour, piece.width));
            }
            break;
        case Field::MillisTrimmed:
            // As a decimal fraction of the second: up to two trailing zeros go.
            for (unsigned millis = 0; millis < 1000; ++millis) {
                unsigned value = millis;
                int width = 3;
                // 500 becomes 5 in width 1, 50 becomes 5 in width 2 and is padded to "05", and 0
                // ends as a single zero.
                for (int cut = 0; cut < 2 && value % 10 == 0; ++cut) {
                    value /= 10;
                    --width;
                }
                piece.numbers.push_back(Number(value, width));
            }
            break;
        }
        // Three bytes are counted even for a shorter number, because Write copies three before it
        // advances by the true length.
        longest_ += 3;
    }
}

// The value must be below 1000 and the width at most 3, or the digits would run into the last
// byte, which holds the length. Digits are found lowest first and then turned round: 7 in width 2
// becomes "07".
TimeOfDayFormat::NumberText TimeOfDayFormat::Number(unsigned value, int width) const {
    NumberText text{};
    char reversed[3];
    int count = 0;
    // The test comes after the body so that 0 still gets one digit.
    do {
        reversed[count++] = digits_[value % 10];
        value /= 10;
    } while (value != 0);
    int at = 0;
    for (int pad = count; pad < width; ++pad) {
        text[static_cast<std::size_t>(at++)] = digits_[0];
    }
    while (count > 0) {
        text[static_cast<std::size_t>(at++)] = reversed[--count];
    }
    text[3] = static_cast<char>(at);
    return text;
}

// Needs fixedText_ to be set and ms to lie within one day, since the hour indexes pairs_
// unchecked. The template is copied whole, then the digits are written over its placeholders.
char* TimeOfDayFormat::WriteFixed(long long ms, char* out) const {
    const std::string& text = *fixedText_;
    std::memcpy(out, text.data(), text.size());
    const auto millis = static_cast<unsigned>(ms);
    const unsigned seconds = millis / 1000;
    const unsigned hour = seconds / 3600;
    for (const Slot& slot : slots_) {
        char* const at = out + slot.at;
        switch (slot.field) {
        case Field::Hour:
            std::memcpy(at, pairs_[hour].data(), 2);
            break;
        case Field::Hour12:
            std::memcpy(at, pairs_[hour == 0 ? 12 : hour > 12 ? hour - 12 : hour].data(), 2);
            break;
        case Field::Minute:
            std::memcpy(at, pairs_[seconds / 60 % 60].data(), 2);
            break;
        case Field::Second:
            std::memcpy(at, pairs_[seconds % 60].data(), 2);
            break;
        // Only milliseconds get here, as the other fields rule out a fixed text. A fraction of 42
        // is written as digit 0 and pair 42.
        default: {
            const unsigned fraction = millis % 1000;
            at[0] = digits_[fraction / 100];
            std::memcpy(at + 1, pairs_[fraction % 100].data(), 2);
            break;
        }
        }
    }
    return out + text.size();
}

char* TimeOfDayFormat::Write(long long ms, char* out) const {
    const auto millis = static_cast<unsigned>(ms % 1000);
    const auto second = static_cast<unsigned>(ms / 1000 % 60);
    const auto minute = static_cast<unsigned>(ms / 60000 % 60);
    const auto hour = static_cast<unsigned>(ms / 3600000);
    for (const Piece& piece : pieces_) {
        unsigned value = 0;
        switch (piece.field) {
        case Field::Literal:
            out = std::copy(piece.text.begin(), piece.text.end(), out);
            continue;
        case Field::AmPm: {
            // Midnight counts as morning and noon as afternoon.
            const std::string& marker = hour < 12 ? piece.text : piece.afternoon;
            out = std::copy(marker.begin(), marker.end(), out);
            continue;
        }
        case Field::Hour:
        case Field::Hour12:
            value = hour;
            break;
        case Field::Minute:
            value = minute;
            break;
        case Field::Second:
            value = second;
            break;
        case Field::Millis:
        case Field::MillisTrimmed:
            value = millis;
            break;
        }
        const NumberText& text = piece.numbers[value];
        // A copy of constant size, whatever the number's length; the next piece overwrites the
        // surplus, or the returned end leaves it out.
        std::memcpy(out, text.data(), 3);
        out += text[3];
    }
    return out;
}

void TimeOfDayFormat::Append(double testTime, std::string& out) const {
    if (throughLocale_) {
        if (const long long ms = MillisOfDay(testTime); ms >= 0) {
            out += EncodeCp1251(locale_.toString(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), format_));
        }
        return;
    }
    const std::size_t start = out.size();
    // Grows the string to the longest possible time, writes in place and cuts it back to the real
    // end. What out held before is kept, and an invalid time adds nothing.
    out.resize(start + longest_);
    out.resize(static_cast<std::size_t>(WriteAt(testTime, out.data() + start) - out.data()));
}

std::optional<std::size_t> TimeOfDayFormat::MostBytes() const {
    if (throughLocale_) {
        return std::nullopt;
    }
    return longest_;
}

// Must not be called when MostBytes() gives nothing. For an invalid time it returns out unchanged,
// so the caller gets an empty text.
char* TimeOfDayFormat::WriteAt(double testTime, char* out) const {
    const long long ms = MillisOfDay(testTime);
    if (ms < 0) {
        return out;
    }
    return fixedText_ ? WriteFixed(ms, out) : Write(ms, out);
}

std::string TimeOfDayFormat::Text(double testTime) const {
    std::string text;
    Append(testTime, text);
    return text;
}

std::string TimeOfDayText(double testTime, const QString& format) {
    // Parses the format and builds its tables on every call; for many times, keep one
    // TimeOfDayFormat instead.
    return TimeOfDayFormat(format).Text(testTime);
}

// The order must match the table's columns, because the export assigns its cell kinds by position.
std::array<std::string, 7> ResultCells(const TResultRec& rec, const TimeOfDayFormat& timeFormat) {
    return {rec.Surname,
            rec.FirstName,
            rec.Patronymic,
            timeFormat.Text(rec.TestTime),
            Decimal(rec.Questions),
            Decimal(rec.Correct),
            Decimal(unsigned{rec.Mark})};
}
