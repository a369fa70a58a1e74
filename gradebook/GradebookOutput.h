#pragma once

#include "export/ExportTable.h"
#include "export/FileWrite.h"
#include "gradebook/GradebookModel.h"
#include "report/ResultExport.h"
#include "ui/TextGridModel.h"

#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class GradebookFormat { Csv, Xlsx, Pdf };

// "csv", "xlsx" or "pdf"; nothing for any other name.
std::optional<GradebookFormat> GradebookFormatNamed(const QString& name);
GradebookFormat GradebookFormatOf(ExportFormat format);

// Every way a gradebook leaves the window, from one copy of its cells: the files and the printout, for the
// window and the command line alike.
class GradebookOutput {
public:
    GradebookOutput(const GradebookModel& model, std::string group, std::string subject);

    const TextGridModel& Cells() const { return cells_; }
    // The cells for the export writers: marks and counts as numbers where a cell holds exactly one.
    ExportTable Table() const;
    // The printed lines, fitted to the page's printable width.
    std::vector<std::string> Lines(const QPageLayout& page) const;
    // A landscape page of the default printer's paper (A4 where none answers).
    static QPageLayout Page(const std::function<void()>& keepAlive = {});

    WriteResult Write(GradebookFormat format, const QString& path) const;

private:
    TextGridModel cells_;
    std::string group_;
    std::string subject_;
};

// Any table's printed lines as the gradebook's are made (see TableLines), measured with the printer's font
// for the page's printable width.
std::vector<std::string> PrintedTableLines(const TextGridModel& grid, std::string title, int labelColumns,
                                           const QPageLayout& page);

// A table's file in the format, as the gradebook's is written: CSV and XLSX from the table, PDF from its
// printed lines on GradebookOutput::Page().
WriteResult WriteTableFile(GradebookFormat format, const ExportTable& table,
                           const std::function<std::vector<std::string>(const QPageLayout&)>& lines,
                           const QString& path);
