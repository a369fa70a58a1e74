/*
 * Holds the parsing of time cells against QLocale, text by text and format by format, so that any
 * difference between the two shows up as a failure.
 */
#include "export/ExportTable.h"

#include "tests/export/ReadBack.h"

#include <QLocale>
#include <gtest/gtest.h>

// A time cell reads back as QLocale reads it in the table's format, whatever the text.
TEST(ExportTable, TimesReadAsQLocaleReadsThem) {
    // Beside plain times there are the last valid second, values just past the range, missing
    // leading zeros, a trailing space and a stray letter.
    const char* const texts[] = {"9:05:03", "09:05:03",  "23:59:59", "0:00:00",  "00:00:00", "24:00:00",  "9:5:03",
                                 "9:05:3",  "19:05:03 ", "1:2:3",    "12:60:00", "a:05:03",  "123:05:03", "9:05:03 PM"};
    for (const char* format : {"H:mm:ss", "HH:mm:ss", "h:mm:ss AP"}) {
        for (const char* text : texts) {
            const auto grid = GridOf({{"Время"}, {text}});
            const ExportTable table{*grid, {CellKind::Time}, {}, {}, QString::fromLatin1(format)};
            // Computed, not written out, because the result may depend on the system's locale, as
            // with the AM/PM texts.
            const QTime expected = QLocale::system().toTime(QString::fromLatin1(text), QString::fromLatin1(format));
            // Column 0, row 1: row 0 is the header.
            const std::optional<QTime> read = table.Time(0, 1);
            EXPECT_EQ(read.has_value(), expected.isValid()) << format << " " << text;
            if (read && expected.isValid()) {
                EXPECT_EQ(*read, expected) << format << " " << text;
            }
        }
    }
}
