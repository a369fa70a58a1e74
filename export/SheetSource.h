#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <optional>
#include <string>

// A table as the spreadsheet module reads it. Only virtual calls cross into the module, so that it needs
// none of the program's code, only Qt's and the spreadsheet library's.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    virtual int Columns() const = 0;
    virtual int Rows() const = 0; // data rows, numbered from 0
    virtual QString Title() const = 0;
    virtual QString SheetName() const = 0; // one a spreadsheet accepts
    virtual QString Header(int col) const = 0;
    // A data cell's text in UTF-8, and its length in characters as a spreadsheet counts them.
    virtual std::string Text(int col, int row) const = 0;
    virtual qsizetype TextLength(int col, int row) const = 0;
    virtual std::optional<long long> Integer(int col, int row) const = 0;
    virtual std::optional<double> Decimal(int col, int row) const = 0;
    virtual std::optional<QTime> Time(int col, int row) const = 0;
};

// The module's one function: writes the table as a workbook at path, keeping the library's own temporary files in
// scratchFolder; false with the reason when it could not.
using WriteSheetFunction = bool (*)(const SheetSource& table, const QString& path, const QByteArray& scratchFolder,
                                    QString& reason);
inline constexpr const char* kSheetModule = "vedator-xlsx.so";
inline constexpr const char* kWriteSheet = "vedator_write_sheet";
