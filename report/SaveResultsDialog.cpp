/*
 * Keeps the format filter and the extension in the name field of a save dialog in step, then
 * passes the chosen path and format to the export. Choosing a filter rewrites the extension.
 * Accepting works the other way: a known extension selects its filter, and a name without one gets
 * the extension of the current filter before the base class sees it. SaveResultsAs runs the
 * dialog, keeps its folder for the next save and writes the file.
 */
#include "report/SaveResultsDialog.h"

#include "ui/BusyScope.h"
#include "ui/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <array>

namespace {

struct FormatFilter {
    ExportFormat format;
    const char* filter;
    const char* suffix;
};

constexpr std::array<FormatFilter, 3> kFilters = {{
    {ExportFormat::Csv, "Таблица CSV (*.csv)", ".csv"},
    {ExportFormat::Xlsx, "Книга Excel (*.xlsx)", ".xlsx"},
    {ExportFormat::Pdf, "Документ PDF, как при печати (*.pdf)", ".pdf"},
}};

// Text that matches no filter gives the first entry, CSV, so callers need no check for a missing
// format.
const FormatFilter& FilterNamed(const QString& filter) {
    for (const FormatFilter& each : kFilters) {
        if (QString::fromUtf8(each.filter) == filter) {
            return each;
        }
    }
    return kFilters.front();
}

const FormatFilter* FilterOfName(const QString& fileName) {
    for (const FormatFilter& each : kFilters) {
        if (fileName.endsWith(QLatin1String(each.suffix), Qt::CaseInsensitive)) {
            return &each;
        }
    }
    return nullptr;
}

// Takes off one suffix at most: "a.csv.pdf" becomes "a.csv". The suffixes are ASCII, so their
// length in bytes is also the number of QChars to cut.
QString WithoutKnownSuffix(const QString& fileName) {
    const FormatFilter* known = FilterOfName(fileName);
    return known ? fileName.chopped(static_cast<qsizetype>(std::char_traits<char>::length(known->suffix))) : fileName;
}

// Where the last file of the run was saved; the home folder before that.
QString& LastFolder() {
    static QString folder = QDir::homePath();
    return folder;
}

} // namespace

SaveResultsDialog::SaveResultsDialog(QWidget* parent, const QString& suggestedName)
    : QFileDialog(parent, QStringLiteral("Сохранить как")) {
    // A native dialog has no Qt child widgets, and NameEdit() would find no field to work on.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FormatFilter& each : kFilters) {
        filters << QString::fromUtf8(each.filter);
    }
    setNameFilters(filters);
    setDirectory(LastFolder());
    selectFile(suggestedName + QLatin1String(kFilters.front().suffix));
    connect(this, &QFileDialog::filterSelected, this, &SaveResultsDialog::FollowFilter);
}

ExportFormat SaveResultsDialog::Format() const {
    return FilterNamed(selectedNameFilter()).format;
}

QLineEdit* SaveResultsDialog::NameEdit() const {
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void SaveResultsDialog::FollowFilter(const QString& filter) {
    QLineEdit* edit = NameEdit();
    // While accept() fits the filter to the typed name, that name has to stay as it was typed.
    if (choosingFilter_ || edit == nullptr || edit->text().isEmpty()) {
        return;
    }
    edit->setText(WithoutKnownSuffix(edit->text()) + QLatin1String(FilterNamed(filter).suffix));
}

void SaveResultsDialog::accept() {
    QLineEdit* edit = NameEdit();
    const QString typed = edit ? edit->text() : QString();
    // A folder's name goes to the base class unchanged; with a suffix added it would be taken for
    // a new file.
    if (!typed.isEmpty() && !QFileInfo(directory().filePath(typed)).isDir()) {
        if (const FormatFilter* known = FilterOfName(typed)) {
            choosingFilter_ = true;
            selectNameFilter(QString::fromUtf8(known->filter));
            choosingFilter_ = false;
        } else {
            // Only known suffixes count as extensions: under the PDF filter "report.v2" becomes
            // "report.v2.pdf". The field exists here, since the typed text is not empty.
            edit->setText(typed + QLatin1String(FilterNamed(selectedNameFilter()).suffix));
        }
    }
    QFileDialog::accept();
}

void SaveResultsAs(QWidget* parent, const TextGridModel& grid, const TestNames& loaded, const TestNames& printTitle) {
    SaveResultsDialog dialog(parent, SuggestedFileName(loaded));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().front();
    // Set before writing, so the folder is kept even when the write fails.
    LastFolder() = QFileInfo(path).absolutePath();
    WriteResult written;
    {
        const BusyScope busy;
        written = SaveResults(dialog.Format(), grid, loaded, printTitle, path);
    }
    if (!written.ok) {
        ShowWarning(
            QStringLiteral("Не удалось сохранить файл «%1»: %2.").arg(QDir::toNativeSeparators(path), written.reason));
    }
}
