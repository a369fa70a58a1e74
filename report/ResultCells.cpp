#include "report/ResultCells.h"

#include "text/Cp1251.h"

#include <QLocale>
#include <QTime>
#include <charconv>
#include <cmath>

namespace {

// Date-times of 1 January 0001 and 31 December 9999 (its end), in days since 30 December 1899.
constexpr double kFirstDay = -693593.0;
constexpr double kEndOfLastDay = 2958466.0;
constexpr long long kMsPerDay = 86400000;

template <class T> std::string Decimal(T value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

} // namespace

QString LongTimeFormat() {
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == u'\'') {
            quoted = !quoted;
        }
        if (quoted || ch != u't') {
            withoutZone += ch;
        }
    }
    return withoutZone.trimmed();
}

std::string TimeOfDayText(double testTime, const QString& format) {
    if (!std::isfinite(testTime) || testTime < kFirstDay || testTime >= kEndOfLastDay) {
        return {};
    }
    // The whole date-time is rounded, so 23:59:59.9996 is midnight; before 1899 the fraction counts forward.
    const long long ms = std::llabs(std::llround(testTime * static_cast<double>(kMsPerDay))) % kMsPerDay;
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return EncodeCp1251(QLocale::system().toString(time, format));
}

std::array<std::string, 7> ResultCells(const TResultRec& rec, const QString& timeFormat) {
    return {rec.Surname,
            rec.FirstName,
            rec.Patronymic,
            TimeOfDayText(rec.TestTime, timeFormat),
            Decimal(rec.Questions),
            Decimal(rec.Correct),
            Decimal(unsigned{rec.Mark})};
}
