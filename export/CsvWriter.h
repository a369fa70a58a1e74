#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"

#include <QByteArray>

// A comma-separated-values file for spreadsheets: UTF-8 with a byte-order mark, fields separated by ';',
// quoted by RFC 4180 and lines ended by CR LF. Counts are written as bare numbers; any other field that a
// spreadsheet would take for a formula is led by an apostrophe.
QByteArray CsvText(const ExportTable& table);
WriteResult WriteCsvFile(const ExportTable& table, const QString& path);
