/*
 * Filters a list of people as the user types while a worker thread checks the archive behind it.
 * Check() queues the work on checkerContext_, which lives in that thread; the result comes back
 * through a queued call to TakeAnswer() in the dialog's thread, which replaces people_ and runs
 * Filter() again. Only the worker touches archive_, and only the dialog's thread touches the lists
 * and widgets. At most one check is under way at a time.
 */
#include "pupils/FindPupilDialog.h"

#include "pupils/Archive.h"
#include "pupils/PupilCardWindow.h"
#include "pupils/PupilSearch.h"
#include "text/Cp1251.h"
#include "ui/Handlers.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

// Return in the list opens the card of the current row.
class ReturnOpens : public QObject {
public:
    ReturnOpens(QTableWidget* table, std::function<void(int)> open)
        : QObject(table), table_(table), open_(std::move(open)) {}

protected:
    // Without a current row the key goes on to the base class. Returning true keeps the table from
    // handling it as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table_->currentRow() >= 0) {
                open_(table_->currentRow());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTableWidget* table_;
    std::function<void(int)> open_;
};

} // namespace

FindPupilDialog::FindPupilDialog(const DataDirs& dirs, QWidget* parent, std::function<void(const PupilName&)> openCard)
    : QDialog(parent), dirs_(dirs), openCard_(std::move(openCard)), text_(new QLineEdit(this)),
      found_(new QTableWidget(0, 5, this)), status_(new QLabel(this)), checkerContext_(new QObject) {
    if (!openCard_) {
        // checked_ is read when a card is opened, not here, so the card gets the archive from the
        // latest successful check.
        openCard_ = [this](const PupilName& name) { ShowPupilCard(this, dirs_, name, checked_); };
    }
    setWindowTitle(QStringLiteral("Найти ученика"));
    setModal(true);
    auto* prompt = new QLabel(QStringLiteral("Фамилия (и имя):"), this);
    prompt->setBuddy(text_);
    text_->setAccessibleName(QStringLiteral("Фамилия"));
    text_->setClearButtonEnabled(true);

    found_->setAccessibleName(QStringLiteral("Найденные ученики"));
    found_->setHorizontalHeaderLabels({QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                       QStringLiteral("Группы"), QStringLiteral("Тестов")});
    found_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    found_->setSelectionBehavior(QAbstractItemView::SelectRows);
    found_->setSelectionMode(QAbstractItemView::SingleSelection);
    found_->setTabKeyNavigation(false);
    found_->verticalHeader()->hide();
    found_->horizontalHeader()->setStretchLastSection(true);
    // The table is the filter's parent and deletes it.
    found_->installEventFilter(
        new ReturnOpens(found_, [this](int row) { RunFormHandler([this, row] { OpenCard(row); }); }));
    status_->setAccessibleName(QStringLiteral("Состояние поиска"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // An auto-default button would be pressed by Return in the text field, closing the dialog
    // instead of opening a card.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(text_);
    layout->addWidget(found_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    resize(640, 480);

    // textEdited comes from the user's edits, not from setText. Filter() answers at once from the
    // people already known; Check() may correct the list later.
    connect(text_, &QLineEdit::textEdited, this, [this] {
        Filter();
        Check();
    });
    connect(text_, &QLineEdit::returnPressed, this,
            [this] { RunFormHandler([this] { OpenCard(found_->currentRow() >= 0 ? found_->currentRow() : 0); }); });
    connect(found_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { RunFormHandler([this, row] { OpenCard(row); }); });

    // Calls invoked on the context run in the thread it lives in, so it has to move before the
    // first Check(). It has no parent, because an object with one cannot be moved to another
    // thread.
    checkerContext_->moveToThread(&checker_);
    checker_.start();
    Filter();
    Check();
}

FindPupilDialog::~FindPupilDialog() {
    // The archive and its index connection go in the thread that used them, after any check under way.
    QMetaObject::invokeMethod(
        checkerContext_, [this] { archive_.reset(); }, Qt::BlockingQueuedConnection);
    // The context is deleted only after wait(), when its thread no longer runs. A queued check
    // uses members of this dialog, so the thread has to end before they are destroyed.
    checker_.quit();
    checker_.wait();
    delete checkerContext_;
}

// Requests made during a check merge into one: three edits while the files are being read set
// checkAgain_ three times, and TakeAnswer() starts a single further check, which begins after all
// of them.
void FindPupilDialog::Check() {
    if (checking_) {
        checkAgain_ = true;
        return;
    }
    checking_ = true;
    QMetaObject::invokeMethod(checkerContext_, [this] {
        const auto answer = [this](std::vector<PupilSummary> people, std::shared_ptr<const ArchiveState> checked,
                                   const QString& failure) {
            QMetaObject::invokeMethod(
                this,
                [this, people = std::move(people), checked = std::move(checked), failure]() mutable {
                    TakeAnswer(std::move(people), std::move(checked), failure);
                },
                Qt::QueuedConnection);
        };
        bool answered = false;
        try {
            // Made on first use, so that the archive is created in the worker thread. Later checks
            // reuse it.
            if (!archive_) {
                archive_ = std::make_unique<Archive>(dirs_);
            }
            // The list is given as soon as the files are checked; the index is written after it.
            archive_->Refresh([&](const ArchiveState& archive) {
                answered = true;
                answer(SummarizePupils(archive), archive_->Checked(), {});
            });
        } catch (const std::exception& error) {
            // Once the list has been given, a later failure is dropped: a second answer would
            // clear checking_ again and report as unread an archive whose list is already shown.
            if (!answered) {
                answer({}, nullptr, QString::fromLocal8Bit(error.what()));
            }
        }
    });
}

void FindPupilDialog::TakeAnswer(std::vector<PupilSummary> people, std::shared_ptr<const ArchiveState> checked,
                                 QString failure) {
    // Cleared first, or the Check() below would only set checkAgain_ again and never start.
    checking_ = false;
    // A failed check leaves the last good list and its archive in place.
    if (failure.isEmpty()) {
        answered_ = true;
        people_ = std::move(people);
        checked_ = std::move(checked);
        // folded_ runs parallel to people_, index for index, and must be rebuilt with it. Folding
        // here spares doing it for every name at each keystroke.
        folded_.clear();
        folded_.reserve(people_.size());
        for (const PupilSummary& pupil : people_) {
            folded_.push_back(FoldForMatching(pupil.name));
        }
    }
    Filter();
    // Filter() writes the status line too, so the failure has to be set after it.
    if (!failure.isEmpty()) {
        status_->setText(QStringLiteral("Архив не прочитан: %1").arg(failure));
    }
    if (checkAgain_) {
        checkAgain_ = false;
        Check();
    }
    // If another check was waiting, it has already begun, and Checking() is true again when this
    // signal arrives.
    emit Checked();
}

void FindPupilDialog::Filter() {
    const NameQuery query(text_->text());
    // The row under the cursor stays on its person while the list changes around it.
    const int current = found_->currentRow();
    // The name is copied, because shown_ is cleared next. The row number would not do: a person in
    // row 2 may be in row 0 after the next letter.
    const std::optional<PupilName> kept = current >= 0 && current < static_cast<int>(shown_.size())
                                              ? std::optional(shown_[static_cast<std::size_t>(current)].name)
                                              : std::nullopt;
    shown_.clear();
    for (std::size_t person = 0; person < people_.size(); ++person) {
        if (query.Matches(folded_[person])) {
            shown_.push_back(people_[person]);
        }
    }
    found_->setRowCount(static_cast<int>(shown_.size()));
    int keep = -1;
    for (int row = 0; row < static_cast<int>(shown_.size()); ++row) {
        const PupilSummary& pupil = shown_[static_cast<std::size_t>(row)];
        const QString cells[] = {DecodeCp1251(pupil.name.surname), DecodeCp1251(pupil.name.firstName),
                                 DecodeCp1251(pupil.name.patronymic), GroupsText(pupil),
                                 QLocale().toString(pupil.tests)};
        for (int col = 0; col < 5; ++col) {
            found_->setItem(row, col, new QTableWidgetItem(cells[col]));
        }
        if (kept && pupil.name == *kept) {
            keep = row;
        }
    }
    // If the person is gone the first row becomes current; -1 leaves an empty table with no
    // current row.
    found_->setCurrentCell(keep >= 0 ? keep : (shown_.empty() ? -1 : 0), 0);
    found_->resizeColumnsToContents();
    if (!answered_) {
        status_->setText(QStringLiteral("Архив читается…"));
    } else if (query.IsEmpty()) {
        status_->setText(QStringLiteral("Учеников в архиве: %1. Введите первые буквы фамилии.")
                             .arg(QLocale().toString(static_cast<qlonglong>(people_.size()))));
    } else {
        status_->setText(QStringLiteral("Найдено: %1").arg(QLocale().toString(static_cast<qlonglong>(shown_.size()))));
    }
}

void FindPupilDialog::OpenCard(int row) {
    if (row >= 0 && row < static_cast<int>(shown_.size())) {
        // A copy, not a reference: if the card runs its own event loop, an answer arriving
        // meanwhile rebuilds shown_.
        const PupilName name = shown_[static_cast<std::size_t>(row)].name;
        openCard_(name);
    }
}

void ShowFindPupil(QWidget* parent, const DataDirs& dirs) {
    FindPupilDialog dialog(dirs, parent);
    dialog.exec();
}
