#pragma once

#include "pupils/PupilCard.h"
#include "pupils/PupilCardOutput.h"

#include <QDialog>
#include <QFutureWatcher>
#include <memory>
#include <optional>

class DataDirs;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// "Карточка ученика": every test of one person, by subject, in a window of its own: the table, the mean per
// subject as a small table and as a chart of marks over time (what a screen reader reads is the tables and the
// chart's description), a line for each file that could not be read, and the ways out: "Копировать" (Ctrl+C:
// the selected cells, or the whole table), "Сохранить как…" (Ctrl+S: CSV, XLSX or PDF) and "Печать" (Ctrl+P).
class PupilCardWindow : public QDialog {
    Q_OBJECT

public:
    PupilCardWindow(PupilCard card, QWidget* parent = nullptr);
    ~PupilCardWindow() override;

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

    // Checks the whole tree again in a thread of the pool, from the archive the card was read from, and shows
    // the card anew if the person's files or what they hold now differ from what it shows.
    void CheckTree(const DataDirs& dirs, std::shared_ptr<const ArchiveState> listed);
    bool Checking() const { return checking_; }
    // Shows another card of the same person in place; the table keeps its current cell, selection and scroll
    // as far as its rows reach.
    void ShowCard(PupilCard card);

signals:
    // The check of the whole tree is done; `changed`: the card now shows what it found.
    void TreeChecked(bool changed);

private:
    QWidget* MakeButtons();
    void TakeCheck();

    PupilCard card_;
    std::unique_ptr<PupilCardOutput> output_;
    QLabel* title_;
    QVBoxLayout* side_;
    QTableWidget* table_;
    QTableWidget* means_;
    QWidget* chart_;
    QPlainTextEdit* warnings_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* close_;
    QFutureWatcher<std::optional<PupilCard>> check_;
    bool checking_ = false;
};

// Reads the person's card from the files as they are now and shows it over the parent until it is closed. With
// the archive a search has just checked (or else the tree's index) it opens from that list of the person's
// files and checks the whole tree meanwhile; without either, it checks the tree before it opens.
void ShowPupilCard(QWidget* parent, const DataDirs& dirs, const PupilName& name,
                   std::shared_ptr<const ArchiveState> checked = nullptr);
