#pragma once

#include "data/DataDirs.h"
#include "pupils/ClassComparisonOutput.h"

#include <QDialog>
#include <string_view>

class QPlainTextEdit;
class QPushButton;
class QTableView;

// One subject in every group that has it, a row per group, in a modal window of its own: the table, a line
// under it for each file that failed, and the gradebook's ways out: "Копировать" (Ctrl+C: the selected cells,
// or the whole table), "Сохранить как…" (Ctrl+S: CSV, XLSX or PDF) and "Печать" (Ctrl+P, landscape).
class ClassComparisonWindow : public QDialog {
    Q_OBJECT

public:
    ClassComparisonWindow(const ClassComparison& comparison, QWidget* parent = nullptr);
    ~ClassComparisonWindow() override;

    const ClassComparisonOutput& Output() const { return output_; }
    QTableView* Table() const { return table_; }
    QPlainTextEdit* Warnings() const { return warnings_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PrintButton() const { return print_; }

    void Copy();
    void SaveAs();
    void Print();

private:
    QWidget* MakeButtons();

    ClassComparisonOutput output_;
    QTableView* table_;
    QPlainTextEdit* warnings_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* close_;
};

// Reads the subject in every group as the files are now and shows the comparison over the parent until the
// user closes it; the subject in Windows-1251, as the lists hold it.
void ShowClassComparison(QWidget* parent, const DataDirs& dirs, std::string_view subject);
