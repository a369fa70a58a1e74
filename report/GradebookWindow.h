#pragma once

#include "report/GradebookModel.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The gradebook of one group's subject in a modal window of its own: the table, the legend of its tints
// and a line under the table for each file that failed.
class GradebookWindow : public QDialog {
    Q_OBJECT

public:
    GradebookWindow(Gradebook book, const QString& group, const QString& subject, QWidget* parent = nullptr);

    GradebookModel& Model() { return model_; }
    QTableView* Table() const { return table_; }
    QPlainTextEdit* Warnings() const { return warnings_; }
    QPushButton* CloseButton() const { return close_; }
    // Where the table's actions go: the copy, save and print buttons sit before Close.
    void AddAction(QPushButton* button);

private:
    void FitColumns();
    QWidget* MakeLegend();

    GradebookModel model_;
    QTableView* table_;
    QPlainTextEdit* warnings_;
    QWidget* buttons_;
    QPushButton* close_;
};

// Reads the subject's gradebook and shows it over the parent until the user closes it.
void ShowGradebook(QWidget* parent, const DataDirs& dirs, std::string_view group, std::string_view subject);
