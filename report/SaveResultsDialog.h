#pragma once

#include "report/ResultExport.h"

#include <QFileDialog>

class QLineEdit;

// The standard file dialog for saving the results, in Qt's own form so that it behaves the same on every
// desktop. One name filter per format; the name's extension follows the chosen filter, and a name typed
// with another format's extension chooses that format. An existing file is replaced only after the
// dialog's confirmation, which is asked for the name as it will be written.
class SaveResultsDialog : public QFileDialog {
    Q_OBJECT

public:
    SaveResultsDialog(QWidget* parent, const QString& suggestedName);
    ExportFormat Format() const;
    void accept() override;

private:
    void FollowFilter(const QString& filter);
    // The dialog's own field for the file name: selectFile() leaves it alone while the user types in it.
    QLineEdit* NameEdit() const;

    bool choosingFilter_ = false;
};

// "Сохранить как…": asks for a file and writes the results to it, suggesting the name of the test loaded; a PDF
// carries the title a print would. A file that cannot be written gives a warning naming it and the system's
// reason.
void SaveResultsAs(QWidget* parent, const TextGridModel& grid, const TestNames& loaded, const TestNames& printTitle);
