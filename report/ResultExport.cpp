/*
 * Sends the result grid to the writer of the chosen format and builds the titles and file name
 * from the test's names, decoding them from Windows-1251. CSV and XLSX share one ExportTable,
 * while PDF is made from report lines.
 */
#include "report/ResultExport.h"

#include "export/CsvWriter.h"
#include "export/PdfWriter.h"
#include "export/XlsxWriter.h"
#include "report/ReportLines.h"
#include "report/ResultCells.h"
#include "report/ResultTable.h"
#include "text/Cp1251.h"

ExportTable ResultExportTable(const TextGridModel& grid, const TestNames& test) {
    using enum CellKind;
    // The three names are filled in by one call, so a "%2" inside a group name is not replaced in
    // turn.
    const QString title = QStringLiteral("Отчёт по тестированию группы %1 по предмету %2 %3.")
                              .arg(DecodeCp1251(test.group), DecodeCp1251(test.subject), DecodeCp1251(test.date));
    return ExportTable{
        grid, {Text, Text, Text, Time, Integer, Integer, Integer}, title, DecodeCp1251(test.date), LongTimeFormat()};
}

WriteResult SaveResults(ExportFormat format, const TextGridModel& grid, const TestNames& test,
                        const TestNames& printTitle, const QString& path) {
    const ExportTable table = ResultExportTable(grid, test);
    switch (format) {
    case ExportFormat::Csv:
        return WriteCsvFile(table, path);
    case ExportFormat::Xlsx:
        return WriteXlsxFile(table, path);
    case ExportFormat::Pdf:
        return WritePdfFile(ReportLines(grid, printTitle.group, printTitle.subject, printTitle.date), path);
    }
    // Reached only by a value outside the enumeration.
    return WriteResult::Failed(QStringLiteral("unknown format"));
}

QString SuggestedFileName(const TestNames& test) {
    return DecodeCp1251(test.group) + u' ' + DecodeCp1251(test.subject) + u' ' + DecodeCp1251(test.date);
}
