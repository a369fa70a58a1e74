#include "export/XlsxWriter.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <string_view>
#include <xlsxwriter.h>

namespace {

constexpr lxw_row_t kTitleRow = 0;
constexpr lxw_row_t kHeaderRow = 1;
constexpr lxw_row_t kFirstDataRow = 2;
constexpr lxw_row_t kSheetRows = 1048576;
constexpr double kMsPerDay = 86400000.0;
constexpr int kWidestColumn = 80;

struct WorkbookDeleter {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

WriteResult Failed(lxw_error error) {
    return WriteResult::Failed(QString::fromUtf8(lxw_strerror(error)));
}

// Column widths in characters of the default font, from the longest text of each column.
std::vector<double> ColumnWidths(const ExportTable& table, const std::vector<int>& rows) {
    std::vector<double> widths(static_cast<std::size_t>(table.Columns()), 0);
    for (int col = 0; col < table.Columns(); ++col) {
        // The header is bold, so a little wider than its letters.
        qsizetype longest = table.Header(col).size() * 11 / 10 + 1;
        for (const int row : rows) {
            longest = std::max(longest, table.Text(col, row).size());
        }
        widths[static_cast<std::size_t>(col)] = static_cast<double>(std::min<qsizetype>(longest + 2, kWidestColumn));
    }
    return widths;
}

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t at, lxw_col_t col, const ExportTable& table, int row,
                    lxw_format* timeFormat) {
    if (const auto number = table.Integer(static_cast<int>(col), row)) {
        return worksheet_write_number(sheet, at, col, static_cast<double>(*number), nullptr);
    }
    if (const auto time = table.Time(static_cast<int>(col), row)) {
        return worksheet_write_number(sheet, at, col, time->msecsSinceStartOfDay() / kMsPerDay, timeFormat);
    }
    const QByteArray text = table.Text(static_cast<int>(col), row).toUtf8();
    if (text.isEmpty()) {
        return LXW_NO_ERROR;
    }
    return worksheet_write_string(sheet, at, col, text.constData(), nullptr);
}

WriteResult WriteWorkbook(const ExportTable& table, const QString& path) {
    const std::vector<int> rows = table.DataRows();
    if (rows.size() > kSheetRows - kFirstDataRow) {
        return WriteResult::Failed(QStringLiteral("a sheet holds at most %1 rows").arg(kSheetRows - kFirstDataRow));
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows are written in order, so none need to stay in memory
    const QByteArray fileName = path.toLocal8Bit();
    std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(fileName.constData(), &options));
    if (!workbook) {
        return WriteResult::Failed(QStringLiteral("the spreadsheet library could not start a workbook"));
    }
    const QByteArray sheetName = ValidSheetName(table.sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.constData());
    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    lxw_format* time = workbook_add_format(workbook.get());
    format_set_num_format(time, "hh:mm:ss");
    if (sheet == nullptr || bold == nullptr || time == nullptr) {
        return WriteResult::Failed(QStringLiteral("the spreadsheet library could not start a sheet"));
    }

    const std::vector<double> widths = ColumnWidths(table, rows);
    lxw_error error = LXW_NO_ERROR;
    for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
        error = worksheet_set_column(sheet, col, col, widths[col], nullptr);
    }
    if (error == LXW_NO_ERROR) {
        error = worksheet_write_string(sheet, kTitleRow, 0, table.title.toUtf8().constData(), bold);
    }
    for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
        error = worksheet_write_string(sheet, kHeaderRow, col, table.Header(static_cast<int>(col)).toUtf8().constData(),
                                       bold);
    }
    lxw_row_t at = kFirstDataRow;
    for (auto row = rows.begin(); row != rows.end() && error == LXW_NO_ERROR; ++row, ++at) {
        for (lxw_col_t col = 0; col < widths.size() && error == LXW_NO_ERROR; ++col) {
            error = WriteCell(sheet, at, col, table, *row, time);
        }
    }
    if (error != LXW_NO_ERROR) {
        return Failed(error);
    }
    // Closing writes the file and frees the workbook, whatever it returns.
    error = workbook_close(workbook.release());
    return error == LXW_NO_ERROR ? WriteResult{} : Failed(error);
}

} // namespace

QString ValidSheetName(const QString& wanted) {
    constexpr int kLongest = 31;
    QString name;
    for (const char32_t ch : wanted.toUcs4()) {
        if (std::u32string_view(U"[]:*?/\\").find(ch) != std::u32string_view::npos) {
            name += u'_';
        } else if (ch >= 0x20) {
            name += QString::fromUcs4(&ch, 1);
        }
    }
    // Counted in characters, as the spreadsheet counts them.
    QList<uint> characters = name.toUcs4();
    if (characters.size() > kLongest) {
        characters.resize(kLongest);
    }
    name = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
    while (name.startsWith(u'\'')) {
        name.remove(0, 1);
    }
    while (name.endsWith(u'\'')) {
        name.chop(1);
    }
    if (name.trimmed().isEmpty() || name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("Лист1");
    }
    return name;
}

WriteResult WriteXlsxFile(const ExportTable& table, const QString& path) {
    return WriteBeside(path, [&](const QString& temporary) { return WriteWorkbook(table, temporary); });
}
