#include "export/XlsxWriter.h"

#include "export/CellText.h"
#include "export/ScratchFolder.h"
#include "export/SheetSource.h"
#include "modules/OptionalModule.h"

#include <QStringList>
#include <string_view>
#include <vector>

namespace {

// The export table as the spreadsheet module reads it: only its data rows, numbered from 0, and text with its
// control characters marked (the XML of a sheet cannot hold them).
class TableSheet : public SheetSource {
public:
    explicit TableSheet(const ExportTable& table) : table_(table), rows_(table.DataRows()) {}
    int Columns() const override { return table_.Columns(); }
    int Rows() const override { return static_cast<int>(rows_.size()); }
    QString Title() const override { return WithControlsMarked(table_.title); }
    QString SheetName() const override { return ValidSheetName(table_.sheetName); }
    QString Header(int col) const override { return WithControlsMarked(table_.Header(col)); }
    std::string Text(int col, int row) const override {
        std::string text;
        AppendMarkedUtf8(text, table_.cells.Cell(col, Row(row)));
        return text;
    }
    // One character a byte, a marked control character too.
    qsizetype TextLength(int col, int row) const override {
        return static_cast<qsizetype>(table_.cells.Cell(col, Row(row)).size());
    }
    std::optional<long long> Integer(int col, int row) const override { return table_.Integer(col, Row(row)); }
    std::optional<double> Decimal(int col, int row) const override { return table_.Decimal(col, Row(row)); }
    std::optional<QTime> Time(int col, int row) const override { return table_.Time(col, Row(row)); }

private:
    int Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const ExportTable& table_;
    std::vector<int> rows_;
};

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
    QString error;
    const auto write =
        reinterpret_cast<WriteSheetFunction>(ModuleFunction(kSheetModule, VEDATOR_XLSX_TAG, kWriteSheet, error));
    if (write == nullptr) {
        // The loader's detail is in English, for the command line; the window tells what to do.
        return WriteResult::Failed(QStringLiteral("модуль таблиц %1 не загружается: его нет, он повреждён или "
                                                  "принадлежит другой версии программы; запустите или установите "
                                                  "программу заново")
                                       .arg(QString::fromLatin1(kSheetModule)),
                                   QStringLiteral("the spreadsheet module could not be loaded: %1").arg(error));
    }
    const TableSheet sheet(table);
    // Without one (no usable temporary folder), the library looks for a place of its own.
    const ScratchFolder scratch;
    return WriteBeside(path, [&](const QString& temporary) {
        QString reason;
        return write(sheet, temporary, scratch.Path(), reason) ? WriteResult{} : WriteResult::Failed(reason);
    });
}
