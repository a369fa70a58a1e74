#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"

#include <QByteArray>

// A comma-separated-values file that LibreOffice Calc's import (and a spreadsheet in a Russian, German or
// English locale) reads back as the window shows it: UTF-8 with a byte-order mark, fields separated by ';',
// lines ended by CR LF. Counts and marks are bare integers; means and times are written as the window shows
// them, in the system's locale, which is the one the teacher's spreadsheet reads them in. A field is quoted
// by RFC 4180 when it holds ';', ',' or a quote or begins or ends with a space, since an import splits at
// ';', ',' and tab alike and trims edge spaces. Text never reads as anything else: control characters become
// U+FFFD; a text a spreadsheet would take for a formula is led by an apostrophe; one it could take for a
// number, date, amount or truth value (it begins with a digit, a sign, a decimal mark, a parenthesis or a
// currency sign, or is TRUE, FALSE, ИСТИНА, ЛОЖЬ, WAHR or FALSCH) is led by U+2060 WORD JOINER, which shows
// as nothing.
QByteArray CsvText(const ExportTable& table);
// The file, written a few lines at a time as they are made: no more than those is held at once.
WriteResult WriteCsvFile(const ExportTable& table, const QString& path);
