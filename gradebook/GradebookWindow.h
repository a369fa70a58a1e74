#pragma once

#include "gradebook/GradebookModel.h"
#include "gradebook/GradebookOutput.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The gradebook of one group's subject in a modal window of its own: the table, the legend of its tints,
// a line under the table for each file that failed, and the ways out: "Копировать" (Ctrl+C: the selected
// cells, or the whole table), "Сохранить как…" (Ctrl+S: CSV, XLSX or PDF) and "Печать" (Ctrl+P, landscape).
class GradebookWindow : public QDialog {
    Q_OBJECT

public:
    // Group and subject in Windows-1251, as the lists hold them.
    GradebookWindow(Gradebook book, std::string group, std::string subject, QWidget* parent = nullptr);
    ~GradebookWindow() override;

    GradebookModel& Model() { return model_; }
    QTableView* Table() const { return table_; }
    QPlainTextEdit* Warnings() const { return warnings_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* CloseButton() const { return close_; }

    void Copy();
    void SaveAs();
    void Print();
    // Gives the table the menu of the items other folders added (GradebookPersonItems), for the tree's people.
    void AddPersonItems(const DataDirs& dirs);
    QMenu* PersonMenu() const { return personMenu_; }

private:
    void FitColumns();
    QWidget* MakeLegend();
    QWidget* MakeButtons();
    // The cells every way out writes, made at the first use.
    const GradebookOutput& Output();

    GradebookModel model_;
    std::string group_;
    std::string subject_;
    std::unique_ptr<GradebookOutput> output_;
    QTableView* table_;
    QPlainTextEdit* warnings_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* close_;
    QMenu* personMenu_ = nullptr;
    std::optional<DataDirs> dirs_;
};

// Reads the subject's gradebook and shows it over the parent until the user closes it.
void ShowGradebook(QWidget* parent, const DataDirs& dirs, std::string_view group, std::string_view subject);
