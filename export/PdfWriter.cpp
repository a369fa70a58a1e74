#include "export/PdfWriter.h"

#include "export/CellText.h"
#include "print/PdfPages.h"
#include "print/PrinterTextDevice.h"

WriteResult WritePdfFile(PrintedLines lines, const QString& path) {
    return WritePdfFile(std::move(lines), ReportPageLayout(), path);
}

WriteResult WritePdfFile(PrintedLines lines, const QPageLayout& page, const QString& path) {
    PrintedLines marked(lines.count, [made = std::move(lines.line)](std::size_t index) {
        std::string line = made(index);
        MarkControlBytes(line);
        return line;
    });
    // The PDF writer takes no notice of a device that fails; the file's own failure is told by WriteFile.
    return WriteFile(path, [&](OutputFile& out) {
        return WriteLinesPdf(std::move(marked), out.Device(), page)
                   ? WriteResult{}
                   : WriteResult::Failed(QStringLiteral("страницы не удалось нарисовать"),
                                         QStringLiteral("the pages could not be painted"));
    });
}
