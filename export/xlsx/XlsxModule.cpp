// The spreadsheet module: Debian's libxlsxwriter writes the zip and the XML; loaded only when a spreadsheet
// is written.
#include "export/SheetSource.h"
#include "modules/ModuleTag.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kHeaderRow = 1;
constexpr lxw_row_t kFirstDataRow = 2;
constexpr lxw_row_t kSheetRows = 1048576;
constexpr double kMsPerDay = 86400000.0;
constexpr int kWidestColumn = 80;

// The library prints its numbers (times, column widths) with the C library's printf, whose decimal mark is the
// locale's: this thread writes in the C locale while it calls the library, whatever the program's locale.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() : c_(::newlocale(LC_ALL_MASK, "C", nullptr)), previous_(c_ ? ::uselocale(c_) : nullptr) {}
    ~CNumbersOnThisThread() {
        if (c_ != nullptr) {
            ::uselocale(previous_);
            ::freelocale(c_);
        }
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;
    bool Active() const { return c_ != nullptr; }

private:
    locale_t c_;
    locale_t previous_;
};

struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

bool Failed(QString& reason, QString why) {
    reason = std::move(why);
    return false;
}

bool Failed(QString& reason, lxw_error error) {
    return Failed(reason, QString::fromUtf8(lxw_strerror(error)));
}

// Column widths in characters of the default font, from the longest text of each column.
std::vector<double> ColumnWidths(const SheetSource& table) {
    std::vector<double> widths(static_cast<std::size_t>(table.Columns()), 0);
    for (int col = 0; col < table.Columns(); ++col) {
        // The header is bold, so a little wider than its letters.
        qsizetype longest = table.Header(col).size() * 11 / 10 + 1;
        for (int row = 0; row < table.Rows(); ++row) {
            longest = std::max(longest, table.TextLength(col, row));
        }
        widths[static_cast<std::size_t>(col)] = static_cast<double>(std::min<qsizetype>(longest + 2, kWidestColumn));
    }
    return widths;
}

struct CellFormats {
    lxw_format* time;
    lxw_format* decimal;
};

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t at, lxw_col_t col, const SheetSource& table, int row,
                    const CellFormats& formats) {
    if (const auto number = table.Integer(static_cast<int>(col), row)) {
        return worksheet_write_number(sheet, at, col, static_cast<double>(*number), nullptr);
    }
    if (const auto number = table.Decimal(static_cast<int>(col), row)) {
        return worksheet_write_number(sheet, at, col, *number, formats.decimal);
    }
    if (const auto time = table.Time(static_cast<int>(col), row)) {
        return worksheet_write_number(sheet, at, col, time->msecsSinceStartOfDay() / kMsPerDay, formats.time);
    }
    const std::string text = table.Text(static_cast<int>(col), row);
    if (text.empty()) {
        return LXW_NO_ERROR;
    }
    return worksheet_write_string(sheet, at, col, text.c_str(), nullptr);
}

// A failure of the file itself (a full disk, say) leaves errno's value in systemError.
bool WriteWorkbook(const SheetSource& table, const QString& path, const QByteArray& scratchFolder, QString& reason,
                   int& systemError) {
    if (static_cast<lxw_row_t>(table.Rows()) > kSheetRows - kFirstDataRow) {
        return Failed(reason, QStringLiteral("a sheet holds at most %1 rows").arg(kSheetRows - kFirstDataRow));
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows are written in order, so none need to stay in memory
    QByteArray tmpdir = scratchFolder;
    options.tmpdir = tmpdir.isEmpty() ? nullptr : tmpdir.data();
    const QByteArray fileName = path.toLocal8Bit();
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(fileName.constData(), &options));
    if (!workbook) {
        return Failed(reason, QStringLiteral("the spreadsheet library could not start a workbook"));
    }
    const QByteArray sheetName = table.SheetName().toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.constData());
    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    lxw_format* time = workbook_add_format(workbook.get());
    format_set_num_format(time, "hh:mm:ss");
    lxw_format* decimal = workbook_add_format(workbook.get());
    format_set_num_format(decimal, "0.00");
    if (sheet == nullptr || bold == nullptr || time == nullptr || decimal == nullptr) {
        return Failed(reason, QStringLiteral("the spreadsheet library could not start a sheet"));
    }

    const std::vector<double> widths = ColumnWidths(table);
    lxw_error error = LXW_NO_ERROR;
    for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
        error = worksheet_set_column(sheet, col, col, widths[col], nullptr);
    }
    if (error == LXW_NO_ERROR) {
        error = worksheet_write_string(sheet, kTitleRow, 0, table.Title().toUtf8().constData(), bold);
    }
    for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
        error = worksheet_write_string(sheet, kHeaderRow, col, table.Header(static_cast<int>(col)).toUtf8().constData(),
                                       bold);
    }
    lxw_row_t at = kFirstDataRow;
    for (int row = 0; row < table.Rows() && error == LXW_NO_ERROR; ++row, ++at) {
        for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
            error = WriteCell(sheet, at, col, table, row, {time, decimal});
        }
    }
    if (error != LXW_NO_ERROR) {
        return Failed(reason, error);
    }
    // Closing writes the file and frees the workbook, whatever it returns.
    errno = 0;
    error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR && errno != 0) {
        systemError = errno;
    }
    return error == LXW_NO_ERROR || Failed(reason, error);
}

} // namespace

VEDATOR_DEFINE_MODULE_TAG(VEDATOR_MODULE_TAG)

extern "C" {

__attribute__((visibility("default"))) bool vedator_write_sheet(const SheetSource& table, const QString& path,
                                                                const QByteArray& scratchFolder, QString& reason) {
    int systemError = 0;
    {
        const CNumbersOnThisThread cNumbers;
        if (!cNumbers.Active()) {
            return Failed(reason, QStringLiteral("the C locale is not available"));
        }
        if (WriteWorkbook(table, path, scratchFolder, reason, systemError)) {
            return true;
        }
    }
    // The system's reason says more than the library's, and in the program's own locale.
    if (systemError != 0) {
        reason = QString::fromLocal8Bit(std::strerror(systemError));
    }
    return false;
}
}
