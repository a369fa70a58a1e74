/*
 * Carries out saving and printing for table windows whose content comes from a function the caller
 * passes in. That function runs inside a BusyScope, and a failure is reported only once the scope
 * has ended, so the warning appears without the busy state.
 */
#include "gradebook/TableOutput.h"

#include "print/PrintCancel.h"
#include "print/PrinterTextDevice.h"
#include "report/SaveResultsDialog.h"
#include "ui/BusyScope.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

void SaveTableAs(QWidget* parent, const QString& suggestedName,
                 const std::function<WriteResult(GradebookFormat, const QString&)>& write) {
    SaveResultsDialog dialog(parent, suggestedName);
    // Leaving the dialog without a file ends here, before write is called.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // The suffix is looked up in lower case, so "marks.XLSX" is found as "xlsx"; an unknown one
    // falls back to CSV.
    const QString path = dialog.selectedFiles().front();
    // The dialog gives every name the extension of the format chosen in it.
    const GradebookFormat format =
        GradebookFormatNamed(QFileInfo(path).suffix().toLower()).value_or(GradebookFormat::Csv);
    WriteResult written;
    {
        const BusyScope busy;
        written = write(format, path);
    }
    if (!written.ok) {
        ShowWarning(
            QStringLiteral("Не удалось сохранить файл «%1»: %2.").arg(QDir::toNativeSeparators(path), written.reason));
    }
}

void PrintTable(QPageLayout::Orientation orientation,
                const std::function<std::vector<std::string>(const QPageLayout&)>& lines) {
    bool printed = false;
    {
        const BusyScope busy;
        PrintFeedback feedback;
        feedback.keepAlive = &BusyScope::KeepPainting;
        const QPageLayout page = ReportPageLayout(orientation, feedback.keepAlive);
        // The orientation is taken from the page the lines were laid out for, so the two agree.
        printed = PrintLines(lines(page), page.orientation(), feedback);
    }
    // A print cancelled because the program is ending is nothing to warn of.
    if (!printed && !PrintsCancelled()) {
        ShowWarning(QStringLiteral("Ошибка при печати."));
    }
}
