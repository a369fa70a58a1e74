/*
 * Turns a gradebook into files and printed lines. The constructor copies the model's cells into a
 * text grid, and the later steps work from that grid, so the model is not needed again. Write
 * passes the grid on as a table together with a callback for the printed lines; CSV and XLSX use
 * the table, and PDF calls the callback with the page it is about to write. The two free functions
 * at the end do the same for other tables.
 */
#include "gradebook/GradebookOutput.h"

#include "export/CsvWriter.h"
#include "export/PdfWriter.h"
#include "export/XlsxWriter.h"
#include "gradebook/GradebookText.h"
#include "print/PdfPages.h"
#include "print/PrinterFont.h"
#include "print/PrinterTextDevice.h"
#include "text/Cp1251.h"

#include <QBuffer>
#include <QPdfWriter>

// Names are compared exactly, case included, so "CSV" gives nothing.
std::optional<GradebookFormat> GradebookFormatNamed(const QString& name) {
    if (name == QLatin1String("csv")) {
        return GradebookFormat::Csv;
    }
    if (name == QLatin1String("xlsx")) {
        return GradebookFormat::Xlsx;
    }
    if (name == QLatin1String("pdf")) {
        return GradebookFormat::Pdf;
    }
    return std::nullopt;
}

GradebookFormat GradebookFormatOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        return GradebookFormat::Csv;
    case ExportFormat::Xlsx:
        return GradebookFormat::Xlsx;
    case ExportFormat::Pdf:
        return GradebookFormat::Pdf;
    }
    return GradebookFormat::Csv;
}

// The grid gets its column count here, and the filling sets the rows. Group and subject are kept
// as Windows-1251 bytes, as the printed title needs them; Table decodes them for the exports.
GradebookOutput::GradebookOutput(const GradebookModel& model, std::string group, std::string subject)
    : cells_(model.columnCount()), group_(std::move(group)), subject_(std::move(subject)) {
    FillGradebookGrid(model, cells_);
}

ExportTable GradebookOutput::Table() const {
    // Names are text; marks, counts and means are numbers wherever a cell holds one number, so several marks
    // ("3/5") and the dash of a file that did not open stay text.
    std::vector<CellKind> kinds(static_cast<std::size_t>(cells_.ColCount()), CellKind::Integer);
    for (int col = 0; col < GradebookModel::kNameColumns; ++col) {
        kinds[static_cast<std::size_t>(col)] = CellKind::Text;
    }
    const QString group = DecodeCp1251(group_);
    const QString subject = DecodeCp1251(subject_);
    return ExportTable{cells_, std::move(kinds),
                       QStringLiteral("Сводная ведомость группы %1 по предмету %2").arg(group, subject),
                       QStringLiteral("%1 %2").arg(group, subject), QString()};
}

QPageLayout GradebookOutput::Page(const std::function<void()>& keepAlive) {
    return ReportPageLayout(QPageLayout::Landscape, keepAlive);
}

std::vector<std::string> GradebookOutput::Lines(const QPageLayout& page) const {
    return PrintedTableLines(cells_, GradebookTitle(group_, subject_), GradebookModel::kNameColumns, page);
}

WriteResult GradebookOutput::Write(GradebookFormat format, const QString& path) const {
    // The lines are passed as a function, so the text is measured and cut into blocks for a PDF
    // alone.
    return WriteTableFile(
        format, Table(), [this](const QPageLayout& page) { return Lines(page); }, path);
}

std::vector<std::string> PrintedTableLines(const TextGridModel& grid, std::string title, int labelColumns,
                                           const QPageLayout& page) {
    // Measured as the page layout will measure them: the printer's font on a PDF at the print resolution.
    QBuffer nowhere;
    // The buffer is there because the writer needs a device to be constructed on; nothing is drawn
    // to it.
    QPdfWriter pdf(&nowhere);
    // Must come before the metrics are taken, and must match the resolution of the page width
    // below: character widths and line width are compared directly, so both have to be in the same
    // pixels.
    pdf.setResolution(kPrintResolution);
    const TextMetrics metrics = PrinterTextMetrics(PrinterTextFont(), &pdf);
    return TableLines(grid, std::move(title), labelColumns, metrics.charWidth,
                      page.paintRectPixels(kPrintResolution).width());
}

WriteResult WriteTableFile(GradebookFormat format, const ExportTable& table,
                           const std::function<std::vector<std::string>(const QPageLayout&)>& lines,
                           const QString& path) {
    switch (format) {
    case GradebookFormat::Csv:
        return WriteCsvFile(table, path);
    case GradebookFormat::Xlsx:
        return WriteXlsxFile(table, path);
    case GradebookFormat::Pdf: {
        // One page serves both calls, so the lines are fitted to the same width they are then laid
        // out on.
        const QPageLayout page = GradebookOutput::Page();
        return WritePdfFile(lines(page), page, path);
    }
    }
    // Reached only with a value outside the enumeration, since the cases above all return.
    return WriteResult::Failed(QStringLiteral("unknown format"));
}
