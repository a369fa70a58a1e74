#pragma once

#include "data/DataDirs.h"
#include "live/FileFollower.h"
#include "live/LiveRows.h"
#include "report/ResultExport.h"
#include "ui/TextGridModel.h"

#include <QDialog>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class ArrivalGrid;
class MarkBars;
class QLabel;
class QPushButton;
class QTimer;
class ResultGridMenu;

// "Ход тестирования": one test's results as its file grows while the pupils finish. The table is sorted as the
// report window sorts it; a record appended comes in at its place, marked for a few seconds as the last to
// arrive, while the selection and the rows in view stay. Above the table: how many have finished, the mean
// mark, the time of the last result and a bar chart of the marks; a line under them when the file is gone
// or out of reach. The table copies (Ctrl+C), saves (Ctrl+S) and prints (Ctrl+P) as the report window's does.
class LiveWindow : public QDialog {
    Q_OBJECT

public:
    LiveWindow(std::filesystem::path file, TestNames test, FollowTimes times = {},
               FileFollower::Notice notice = FileFollower::Notice::AsTheFileSystemAllows, QWidget* parent = nullptr);
    ~LiveWindow() override;

    TextGridModel& Grid() { return grid_; }
    ArrivalGrid* Table() const { return table_; }
    QLabel* Finished() const { return finished_; }
    QLabel* MeanMark() const { return mean_; }
    QLabel* LastResult() const { return last_; }
    MarkBars* Bars() const { return bars_; }
    QLabel* StateLine() const { return state_; }
    QPushButton* CopyButton() const { return copy_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* PrintButton() const { return print_; }
    QPushButton* CloseButton() const { return close_; }
    bool Polls() const;

    void Copy();
    void SaveAs();
    void Print();

signals:
    // The news from the file is in the table and the figures: for tests and the benchmark.
    void Shown();

private:
    // News waits while the program is busy (a save or a print reads the table meanwhile), and is taken in
    // order once it is not.
    void Receive(std::optional<FileNews> news, const QString& stuck = {});
    void TakeWaiting();
    void Take(const FileNews& news);
    void TakeRecords(const FileNews& news);
    void ShowFigures();
    void ShowState(const FileNews& news);
    QWidget* MakeFigures();
    QWidget* MakeButtons();

    TestNames test_;
    TextGridModel grid_;
    TimeOfDayFormat time_;
    LiveSummary summary_;
    QString lastName_;
    ArrivalGrid* table_;
    QLabel* finished_;
    QLabel* mean_;
    QLabel* last_;
    MarkBars* bars_;
    QLabel* state_;
    QPushButton* copy_;
    QPushButton* save_;
    QPushButton* print_;
    QPushButton* close_;
    ResultGridMenu* menu_;
    QTimer* arrivalShown_;
    QTimer* notBusy_; // runs only while news waits for the program to be done
    std::vector<FileNews> waiting_;
    QStringList stuckWaiting_;
    FollowerThread follower_;
};

// Follows the test's file in its window over the parent until the user closes it. A test whose file cannot
// be found gives the warning "Ошибка открытия файла.".
void ShowLiveWindow(QWidget* parent, const DataDirs& dirs, const TestNames& test);
