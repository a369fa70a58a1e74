#include "export/PdfWriter.h"

#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

WriteResult WritePdfFile(const std::vector<std::string>& lines, const QString& path) {
    QString error;
    if (!WriteLinesPdf(lines, path, ReportPageLayout(), &error)) {
        return WriteResult::Failed(error);
    }
    return {};
}
