/*
 * Shows one test's results while its file grows. News from the follower is queued, taken in order
 * once the program is not busy, and then applied to the state line, the table and the figures. A
 * reread replaces the table and the summary; other news adds its records at their sorted places.
 * The buttons act through the menu's actions, which hold their enabled state. The follower starts
 * last in the constructor, when all that its news touches is in place.
 */
#include "live/LiveWindow.h"

#include "live/ArrivalGrid.h"
#include "live/MarkBars.h"
#include "report/PrintReport.h"
#include "report/ResultGridMenu.h"
#include "report/ResultTable.h"
#include "report/SaveResultsDialog.h"
#include "text/Cp1251.h"
#include "ui/BusyScope.h"
#include "ui/ErrorReport.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNoData = QStringLiteral("нет данных");

// The label has no parent here: it gets one when the form is put into a widget's layout. The
// caption is also its accessible name, so a screen reader can tell which figure it is on.
QLabel* Figure(QFormLayout& form, const QString& caption) {
    auto* value = new QLabel;
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAccessibleName(caption);
    form.addRow(caption + u':', value);
    return value;
}

void SetFigure(QLabel* label, const QString& value) {
    label->setText(value);
    label->setAccessibleDescription(value);
}

QString NameOf(const TResultRec& record) {
    return DecodeCp1251(record.Surname) + u' ' + DecodeCp1251(record.FirstName);
}

} // namespace

LiveWindow::LiveWindow(std::filesystem::path file, TestNames test, FollowTimes times, FileFollower::Notice notice,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      test_(std::move(test)), grid_(kResultColumns), time_(LongTimeFormat()), table_(new ArrivalGrid(this)),
      state_(new QLabel(this)), copy_(new QPushButton(QStringLiteral("Копировать"), this)),
      save_(new QPushButton(QStringLiteral("Сохранить как…"), this)),
      print_(new QPushButton(QStringLiteral("Печать"), this)), close_(new QPushButton(QStringLiteral("Закрыть"), this)),
      arrivalShown_(new QTimer(this)), notBusy_(new QTimer(this)),
      follower_(std::make_unique<FileFollower>(std::move(file), times, notice)) {
    setWindowTitle(QStringLiteral("Ход тестирования: %1, %2, %3")
                       .arg(DecodeCp1251(test_.group), DecodeCp1251(test_.subject), DecodeCp1251(test_.date)));
    PrepareLiveTable(grid_);
    table_->SetGridModel(&grid_);
    table_->setAccessibleName(QStringLiteral("Результаты"));

    state_->setWordWrap(true);
    state_->setAccessibleName(QStringLiteral("Состояние"));
    state_->hide();

    // Single-shot, so the mark on the newest row goes off once, times.arrivalShown after the last
    // start.
    arrivalShown_->setSingleShot(true);
    arrivalShown_->setInterval(times.arrivalShown);
    connect(arrivalShown_, &QTimer::timeout, this, [this] { table_->MarkRow(-1); });
    notBusy_->setSingleShot(true);
    // While the program is busy, the queue is tried again 100 ms after the latest attempt.
    notBusy_->setInterval(100);
    connect(notBusy_, &QTimer::timeout, this, &LiveWindow::TakeWaiting);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeFigures());
    layout->addWidget(state_);
    layout->addWidget(table_, 1);
    layout->addWidget(MakeButtons());
    resize(820, 560);
    table_->setFocus();
    // Fills the figures from the empty summary, so the window has "нет данных" in place of blanks
    // until the first news comes.
    ShowFigures();

    connect(&follower_.Follower(), &FileFollower::News, this, [this](const FileNews& news) { Receive(news); });
    connect(&follower_.Follower(), &FileFollower::RecordStuck, this,
            [this](const QString& text) { Receive(std::nullopt, text); });
    // Started after both connections, so no signal is emitted before there is a slot to take it.
    follower_.Start();
}

// Members are destroyed in reverse order of declaration, so follower_, declared last, goes first,
// while the grid and the queues still exist.
LiveWindow::~LiveWindow() = default;

bool LiveWindow::Polls() const {
    return follower_.Follower().Polls();
}

QWidget* LiveWindow::MakeFigures() {
    auto* figures = new QWidget(this);
    auto* form = new QFormLayout;
    finished_ = Figure(*form, QStringLiteral("Завершили"));
    mean_ = Figure(*form, QStringLiteral("Средняя оценка"));
    last_ = Figure(*form, QStringLiteral("Последний результат"));
    bars_ = new MarkBars(figures);
    auto* barsCaption = new QLabel(QStringLiteral("Человек по оценкам:"), figures);
    barsCaption->setBuddy(bars_);
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    // The form holds the three figure labels; adding it to the row's layout makes them children of
    // the figures widget.
    row->addLayout(form, 1);
    row->addWidget(barsCaption, 0, Qt::AlignTop);
    row->addWidget(bars_, 1);
    return figures;
}

QWidget* LiveWindow::MakeButtons() {
    menu_ = new ResultGridMenu(*table_, *this);
    using Reach = ResultGridMenu::Reach;
    // The item texts are taken from the buttons, so each pair is worded alike. The array is local,
    // but the lambdas below copy the pointers out of it.
    const std::pair<QAction*, QPushButton*> items[] = {
        {menu_->AddItem(copy_->text(), QKeySequence::Copy, Reach::Grid, [this] { Copy(); }), copy_},
        {menu_->AddItem(save_->text(), QKeySequence(Qt::CTRL | Qt::Key_S), Reach::Window, [this] { SaveAs(); }), save_},
        {menu_->AddItem(print_->text(), QKeySequence(Qt::CTRL | Qt::Key_P), Reach::Window, [this] { Print(); }),
         print_},
    };
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // Each button is its menu item: enabled while the table holds a row, as the item is.
    for (const auto& [action, button] : items) {
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it while the focus is in the table.
        button->setAutoDefault(false);
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // The signal reports later changes only, which is why the state is also set once above.
        // Set the action's state, not the button's: the next change of the action would overwrite
        // it.
        connect(action, &QAction::changed, button, [action, button] { button->setEnabled(action->isEnabled()); });
        row->addWidget(button);
    }
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close_);
    return buttons;
}

// Either argument may be absent: a stuck record comes without news, and ordinary news with an
// empty text. Both are queued first and then tried at once, so nothing overtakes what is already
// waiting.
void LiveWindow::Receive(std::optional<FileNews> news, const QString& stuck) {
    if (news) {
        waiting_.push_back(std::move(*news));
    }
    if (!stuck.isEmpty()) {
        stuckWaiting_.push_back(stuck);
    }
    TakeWaiting();
}

void LiveWindow::TakeWaiting() {
    // The queues stay untouched while busy, since changing rows now would alter the table under
    // whatever is reading it. The timer calls back here.
    if (BusyScope::Active()) {
        notBusy_->start();
        return;
    }
    std::vector<FileNews> news;
    // The queue is emptied before its news is handled. Should more arrive during the handling, it
    // goes into waiting_ and does not disturb the vector being walked.
    news.swap(waiting_);
    for (const FileNews& each : news) {
        RunHandler([&] { Take(each); });
    }
    QStringList stuck;
    stuck.swap(stuckWaiting_);
    for (const QString& text : stuck) {
        ShowErrorReport(text);
    }
}

void LiveWindow::Take(const FileNews& news) {
    ShowState(news);
    // An unreachable file leaves the table and figures as they were. A missing one goes on like a
    // readable one, so its news decides what the table shows. Shown is emitted in either case.
    if (news.state != FileNews::State::Unreachable) {
        TakeRecords(news);
        ShowFigures();
    }
    emit Shown();
}

void LiveWindow::TakeRecords(const FileNews& news) {
    if (news.reread) {
        // The mark belongs to a row of the old contents; left on, it would point at some other
        // record, so it and its timer go before the rows are replaced.
        table_->MarkRow(-1);
        arrivalShown_->stop();
        ShowAllRecords(grid_, news.records, time_);
        // The news holds the whole file, so the summary starts again from zero; adding to the old
        // one would count people twice.
        summary_ = {};
        for (const TResultRec& record : news.records) {
            summary_.Add(record);
        }
        lastName_ = news.records.empty() ? QString() : NameOf(news.records.back());
        return;
    }
    if (news.records.empty()) {
        return;
    }
    // Taken before the first insertion and given back after the last, because rows inserted above
    // would otherwise shift the view and the selection.
    const ArrivalGrid::Anchor anchor = table_->Where();
    QPersistentModelIndex newest;
    for (const TResultRec& record : news.records) {
        const int row = InsertInOrder(grid_, record, time_);
        // Model rows do not count grid row 0, so grid row 5 is model row 4. Each pass overwrites
        // the index, which leaves the last record of the news as the one marked.
        newest = QPersistentModelIndex(grid_.index(row - 1, 0));
        summary_.Add(record);
    }
    lastName_ = NameOf(news.records.back());
    table_->Keep(anchor);
    table_->MarkRow(newest.row());
    // Starting a running timer begins its interval anew, so the latest arrival stays marked for
    // the full time even when it closely follows another.
    arrivalShown_->start();
}

void LiveWindow::ShowFigures() {
    SetFigure(finished_, QLocale().toString(summary_.finished));
    const std::optional<double> mean = summary_.MeanMark();
    // Marks 5, 4 and 4 sum to 13 over 3 people and show as 4.33, with the locale's decimal sign.
    SetFigure(mean_, mean ? QLocale().toString(*mean, 'f', 2) : kNoData);
    if (summary_.lastTime) {
        const QString time = DecodeCp1251(time_.Text(*summary_.lastTime));
        // A time that formats to nothing gives a dash, so the name still follows something.
        SetFigure(last_, (time.isEmpty() ? QStringLiteral("—") : time) + QStringLiteral(", ") + lastName_);
    } else {
        SetFigure(last_, kNoData);
    }
    bars_->SetCounts(summary_.peoplePerMark);
}

void LiveWindow::ShowState(const FileNews& news) {
    QString line;
    switch (news.state) {
    case FileNews::State::Readable:
        break;
    case FileNews::State::Missing:
        line = QStringLiteral("Файл результатов удалён: таблица пуста, пока он не появится снова.");
        break;
    case FileNews::State::Unreachable:
        // Only a polling follower gets the wording that promises the table will go on when the
        // server answers.
        line = (Polls() ? QStringLiteral("Нет связи с сервером (%1): показаны результаты, прочитанные раньше; "
                                         "таблица продолжится, когда сервер ответит.")
                        : QStringLiteral("Файл результатов не читается (%1): показаны результаты, прочитанные раньше."))
                   .arg(news.reason);
        break;
    }
    state_->setText(line);
    state_->setAccessibleDescription(line);
    // A readable file leaves the line empty, which hides the label and clears the message of an
    // earlier failure.
    state_->setVisible(!line.isEmpty());
}

void LiveWindow::Copy() {
    table_->CopyCells();
}

void LiveWindow::SaveAs() {
    SaveResultsAs(this, grid_, test_, test_);
}

void LiveWindow::Print() {
    PrintReport(grid_, test_.group, test_.subject, test_.date);
}

void ShowLiveWindow(QWidget* parent, const DataDirs& dirs, const TestNames& test) {
    const auto file = dirs.ResultFile(test.group, test.subject, test.date);
    if (!file) {
        ShowWarning(QStringLiteral("Ошибка открытия файла."));
        return;
    }
    // The window lives on the stack and exec returns when it is closed, so following ends with
    // this function.
    LiveWindow window(*file, test, {}, FileFollower::Notice::AsTheFileSystemAllows, parent);
    window.exec();
}
