#pragma once

#include "pupils/PupilCard.h"
#include "pupils/PupilCardOutput.h"

#include <QDialog>

class DataDirs;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Карточка ученика": every test of one person, by subject, in a window of its own: the table, the mean per
// subject as a small table and as a chart of marks over time (what a screen reader reads is the tables and the
// chart's description), a line for each file that could not be read, and the ways out: "Копировать" (Ctrl+C:
// the selected cells, or the whole table), "Сохранить как…" (Ctrl+S: CSV, XLSX or PDF) and "Печать" (Ctrl+P).
class PupilCardWindow : public QDialog {
    Q_OBJECT

public:
    PupilCardWindow(PupilCard card, QWidget* parent = nullptr);

    const PupilCard& Card() const { return card_; }
    QTableWidget* Table() const { return table_; }
    QTableWidget* Means() const { return means_; }
    QWidget* Chart() const { return chart_; }
    QPlainTextEdit* Warnings() const { return warnings_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PrintButton() const { return print_; }

    void Copy();
    void SaveAs();
    void Print();

private:
    QWidget* MakeButtons();

    PupilCard card_;
    PupilCardOutput output_;
    QTableWidget* table_;
    QTableWidget* means_;
    QWidget* chart_;
    QPlainTextEdit* warnings_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* close_;
};

// Reads the person's card from the files as they are now and shows it over the parent until it is closed.
void ShowPupilCard(QWidget* parent, const DataDirs& dirs, const PupilName& name);
