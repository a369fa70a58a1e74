#include "export/PdfWriter.h"

#include "export/CellText.h"
#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

WriteResult WritePdfFile(std::vector<std::string> lines, const QString& path) {
    MarkControlBytes(lines);
    QString error;
    if (!WriteLinesPdf(lines, path, ReportPageLayout(), &error)) {
        return WriteResult::Failed(error);
    }
    return {};
}
