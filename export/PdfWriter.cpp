#include "export/PdfWriter.h"

#include "export/CellText.h"
#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

WriteResult WritePdfFile(std::vector<std::string> lines, const QString& path) {
    return WritePdfFile(std::move(lines), ReportPageLayout(), path);
}

WriteResult WritePdfFile(std::vector<std::string> lines, const QPageLayout& page, const QString& path) {
    MarkControlBytes(lines);
    // The PDF writer takes no notice of a device that fails; the file's own failure is told by WriteFile.
    return WriteFile(path, [&](OutputFile& out) {
        return WriteLinesPdf(lines, out.Device(), page)
                   ? WriteResult{}
                   : WriteResult::Failed(QStringLiteral("страницы не удалось нарисовать"),
                                         QStringLiteral("the pages could not be painted"));
    });
}
