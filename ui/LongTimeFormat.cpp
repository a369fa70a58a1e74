/*
 * Drops each "t" outside quotes, so "HH:mm:ss t" becomes "HH:mm:ss" once trimmed; quoted literal
 * text keeps its letters.
 */
#include "ui/LongTimeFormat.h"

QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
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
