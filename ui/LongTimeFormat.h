#pragma once

#include <QLocale>
#include <QString>

// A locale's long time format without its time-zone part: a time in a result file has no zone.
QString LongTimeFormat(const QLocale& locale = QLocale::system());
