/*
 * Shows a pupil's card in a modal window: the records, the mean marks, a chart and the warnings,
 * with copy, save and print. ShowPupilCard opens the card and, if it was handed a listed archive,
 * starts a background check before the window runs. TakeCheck receives the result in the window's
 * thread and calls ShowCard when the card differs. card_ and output_ are replaced together there,
 * and TakeCheck holds off while a BusyScope is active, so a save or print keeps working on one
 * card.
 */
#include "pupils/PupilCardWindow.h"

#include "modules/OptionalModule.h"
#include "print/PrinterTextDevice.h"
#include "pupils/CardSource.h"
#include "pupils/MarksChart.h"
#include "pupils/ParallelFor.h"
#include "report/SaveResultsDialog.h"
#include "text/Cp1251.h"
#include "ui/BusyScope.h"
#include "ui/GridClipboard.h"
#include "ui/Handlers.h"
#include "ui/MessageBoxes.h"
#include "ui/TableWindowButtons.h"
#include "ui/TableWindowLayout.h"
#include "ui/WarningLines.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kNoData = QStringLiteral("нет данных");
// The wait before TakeCheck looks again whether a save or print is over.
constexpr int kBusyRetryMs = 100;

// The table has no parent yet; the layout or splitter it is put into takes it over.
QTableWidget* ReadOnlyTable(int rows, int columns, const QString& name) {
    auto* table = new QTableWidget(rows, columns);
    table->setAccessibleName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next control instead of walking through the cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    return table;
}

void FillCardTable(QTableWidget& table, const TextGridModel& cells) {
    // Row 0 of the cells becomes the header, so row r of the cells is row r - 1 of the table.
    // Filling again is fine: setItem deletes the item it replaces.
    table.setRowCount(cells.RowCount() - 1);
    for (int col = 0; col < cells.ColCount(); ++col) {
        table.setHorizontalHeaderItem(col, new QTableWidgetItem(DecodeCp1251(cells.Cell(col, 0))));
        for (int row = 1; row < cells.RowCount(); ++row) {
            table.setItem(row - 1, col, new QTableWidgetItem(DecodeCp1251(cells.Cell(col, row))));
        }
    }
    // Comes after the filling, as the widths are taken from the contents.
    table.resizeColumnsToContents();
}

QTableWidget* CardTable() {
    QTableWidget* table = ReadOnlyTable(0, PupilCardOutput::kColumns, QStringLiteral("Карточка ученика"));
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    return table;
}

QTableWidget* MeansTable() {
    QTableWidget* table = ReadOnlyTable(0, 3, QStringLiteral("Средняя оценка по предметам"));
    table->setHorizontalHeaderLabels({QStringLiteral("Предмет"), QStringLiteral("Записей"), QStringLiteral("Средняя")});
    return table;
}

void FillMeansTable(QTableWidget& means, const PupilCard& card) {
    QTableWidget* table = &means;
    // One row more than the subjects, for the total at the end.
    table->setRowCount(static_cast<int>(card.subjects.size()) + 1);
    const auto put = [table](int row, const QString& subject, int records, const QString& mean) {
        table->setItem(row, 0, new QTableWidgetItem(subject));
        table->setItem(row, 1, new QTableWidgetItem(QLocale().toString(records)));
        // CardMeanText is empty where there is no mean; the table says so in words.
        table->setItem(row, 2, new QTableWidgetItem(mean.isEmpty() ? kNoData : mean));
    };
    int row = 0;
    for (const CardSubject& subject : card.subjects) {
        const int records = static_cast<int>(subject.records.size());
        put(row++, DecodeCp1251(subject.subject), records, CardMeanText(subject.markSum, records));
    }
    put(row, QStringLiteral("Все предметы"), card.Records(), CardMeanText(card.MarkSum(), card.Records()));
    table->resizeColumnsToContents();
}

QString TitleText(const PupilCard& card) {
    return QStringLiteral("%1: предметов %2, записей %3")
        .arg(PupilFullName(card.name))
        .arg(card.subjects.size())
        .arg(card.Records());
}

// The chart from its module, or where the module cannot be had, a line saying why.
QWidget* MarksChartOrNote(const PupilCard& card) {
    std::vector<MarksSeries> series;
    // Relies on ReadPupilCard having sorted the records by date, as MarksSeries needs them in that
    // order. A subject without a dated record still gets its series, an empty one.
    for (const CardSubject& subject : card.subjects) {
        MarksSeries& line = series.emplace_back();
        line.subject = DecodeCp1251(subject.subject);
        for (const CardRecord& record : subject.records) {
            // A test whose name does not read as a date has no place on a time line, so it is left
            // out of the chart but stays in the table.
            if (record.day) {
                line.marks.emplace_back(*record.day, record.mark);
            }
        }
    }
    QString error;
    // The cast takes the function's type on faith: MarksChartFunction must agree with what the
    // module exports under this name. A null result leads to the note below, with the reason in
    // `error`.
    if (const auto chart = reinterpret_cast<MarksChartFunction>(
            ModuleFunction(kMarksChartModule, VEDATOR_MARKS_CHART_TAG, kMarksChart, error))) {
        return chart(series, kNoData);
    }
    auto* note = new QLabel(QStringLiteral("Диаграмма недоступна: %1").arg(error));
    note->setWordWrap(true);
    note->setMinimumSize(360, 260);
    note->setAccessibleName(QStringLiteral("Диаграмма: оценки по датам"));
    // Gives a screen reader the reason too, since the accessible name replaces the label's text as
    // its name.
    note->setAccessibleDescription(note->text());
    return note;
}

// The busy cursor while the files are read, put back however the reading ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so a copy would restore once too often and take off a cursor
    // set by someone else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The suffix is looked up in lower case, so "card.PDF" counts as "pdf". A missing or unknown
// suffix gives CSV, while the path itself stays as chosen.
GradebookFormat FormatOfName(const QString& path) {
    return GradebookFormatNamed(QFileInfo(path).suffix().toLower()).value_or(GradebookFormat::Csv);
}

} // namespace

// The initialisers read card_, not the parameter, which has been moved from. Members are
// initialised in the order of their declaration, so card_ must be declared before output_ and
// chart_.
PupilCardWindow::PupilCardWindow(PupilCard card, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      card_(std::move(card)), output_(std::make_unique<PupilCardOutput>(card_)), title_(new QLabel(this)),
      side_(nullptr), table_(CardTable()), means_(MeansTable()), chart_(MarksChartOrNote(card_)),
      warnings_(new QPlainTextEdit(this)), copy_(new QPushButton(QStringLiteral("Копировать"), this)),
      save_(new QPushButton(QStringLiteral("Сохранить как…"), this)),
      print_(new QPushButton(QStringLiteral("Печать"), this)),
      close_(new QPushButton(QStringLiteral("Закрыть"), this)) {
    setWindowTitle(QStringLiteral("Карточка ученика: %1").arg(PupilFullName(card_.name)));
    setModal(true);
    title_->setText(TitleText(card_));
    title_->setBuddy(table_);
    FillCardTable(*table_, output_->Cells());
    FillMeansTable(*means_, card_);
    ShowWarningLines(*warnings_, card_.warnings);

    auto* meansLabel = new QLabel(QStringLiteral("Средняя оценка по предметам:"), this);
    meansLabel->setBuddy(means_);
    auto* side = new QWidget(this);
    side_ = new QVBoxLayout(side);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->addWidget(meansLabel);
    side_->addWidget(means_);
    side_->addWidget(chart_, 1);

    auto* body = new QSplitter(this);
    body->addWidget(table_);
    body->addWidget(side);
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);

    LayOutTableWindow(*this, {.title = title_, .body = body, .warnings = warnings_, .buttons = MakeButtons()});
    resize(1100, 640);
    table_->setFocus();
    // Connected before a future is set, so that a check which ends at once is not missed.
    connect(&check_, &QFutureWatcherBase::finished, this, &PupilCardWindow::TakeCheck);
}

PupilCardWindow::~PupilCardWindow() = default;

// Rereads the card on another thread. The shared pointer keeps the archive alive for the work, and
// the name is copied because card_ belongs to the window. The end of the work arrives as a signal
// at TakeCheck.
void PupilCardWindow::CheckTree(const DataDirs& dirs, std::shared_ptr<const ArchiveState> listed) {
    checking_ = true;
    // The work holds copies only: the window may close before it ends.
    check_.setFuture(QtConcurrent::run([dirs, listed = std::move(listed), name = card_.name] {
        return RecheckedPupilCard(dirs, *listed, name, ArchiveThreads());
    }));
}

void PupilCardWindow::TakeCheck() {
    // Never under a save or a print of what the card shows, which let the window repaint meanwhile.
    if (BusyScope::Active()) {
        // Tries again later instead of waiting here, which would block the very save or print it
        // waits for. The timer is tied to the window, so nothing fires once that is destroyed.
        QTimer::singleShot(kBusyRetryMs, this, &PupilCardWindow::TakeCheck);
        return;
    }
    checking_ = false;
    std::optional<PupilCard> now = check_.result();
    // No card from the check counts as no change, and what is shown stays.
    const bool changed = now && !(*now == card_);
    if (changed) {
        ShowCard(std::move(*now));
    }
    emit TreeChecked(changed);
}

// Swaps in another card while keeping the user's place. Current cell, selection and scroll
// position are noted before the refill and put back by row number, not by record, so they stay
// where they were even if rows were added above them.
void PupilCardWindow::ShowCard(PupilCard card) {
    const QModelIndex current = table_->currentIndex();
    const QList<QTableWidgetSelectionRange> selected = table_->selectedRanges();
    const int scroll = table_->verticalScrollBar()->value();

    card_ = std::move(card);
    // Rebuilt from the new card_, so that copying, saving and printing agree with the table.
    output_ = std::make_unique<PupilCardOutput>(card_);
    FillCardTable(*table_, output_->Cells());
    FillMeansTable(*means_, card_);
    QWidget* chart = MarksChartOrNote(card_);
    // replaceWidget hands back the old layout item, which the caller must delete. The old chart
    // itself is not deleted with it and goes separately below.
    delete side_->replaceWidget(chart_, chart);
    // Asked while the old chart still exists, since deleting it takes the focus away from it and
    // its children.
    const bool chartFocused = chart_->isAncestorOf(focusWidget()) || chart_ == focusWidget();
    delete chart_;
    chart_ = chart;
    if (chartFocused) {
        chart_->setFocus();
    }
    ShowWarningLines(*warnings_, card_.warnings);
    title_->setText(TitleText(card_));

    const int rows = table_->rowCount();
    table_->clearSelection();
    if (current.isValid() && rows > 0) {
        // The row is held to the last one left, and NoUpdate moves the current cell without
        // selecting it.
        table_->selectionModel()->setCurrentIndex(
            table_->model()->index(std::min(current.row(), rows - 1), current.column()), QItemSelectionModel::NoUpdate);
    }
    for (const QTableWidgetSelectionRange& range : selected) {
        // With 12 rows left, a selection of rows 10 to 15 shrinks to 10 to 11, and one of rows 14
        // to 18 is dropped.
        if (range.topRow() < rows) {
            table_->setRangeSelected(QTableWidgetSelectionRange(range.topRow(), range.leftColumn(),
                                                                std::min(range.bottomRow(), rows - 1),
                                                                range.rightColumn()),
                                     true);
        }
    }
    // Comes last, as making a cell current can scroll the table to it.
    table_->verticalScrollBar()->setValue(scroll);
}

// The three handlers stand in the order of the first three buttons; close_ is given none here.
QWidget* PupilCardWindow::MakeButtons() {
    return LayOutTableWindowButtons(*this, *table_, {copy_, save_, print_, close_},
                                    {[this] { Copy(); }, [this] { SaveAs(); }, [this] { Print(); }});
}

void PupilCardWindow::Copy() {
    // The clipboard takes ownership of the data, hence the release.
    QApplication::clipboard()->setMimeData(
        GridMimeData(output_->Cells(), table_->selectionModel()->selection()).release());
}

void PupilCardWindow::SaveAs() {
    SaveResultsDialog dialog(this, PupilFullName(card_.name) + QStringLiteral(" карточка"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().front();
    WriteResult written;
    {
        // The scope covers the writing alone. It makes TakeCheck wait, so output_ is not replaced
        // midway, and it ends before a warning is shown.
        const BusyScope busy;
        written = output_->Write(FormatOfName(path), path);
    }
    if (!written.ok) {
        ShowWarning(
            QStringLiteral("Не удалось сохранить файл «%1»: %2.").arg(QDir::toNativeSeparators(path), written.reason));
    }
}

void PupilCardWindow::Print() {
    bool printed = false;
    {
        const BusyScope busy;
        PrintFeedback feedback;
        // Lets the window repaint during the print; the same callback goes to the page layout.
        feedback.keepAlive = &BusyScope::KeepPainting;
        const QPageLayout page = PupilCardOutput::Page(feedback.keepAlive);
        // The lines are printed in the orientation of the page made above, so both come from one
        // layout.
        printed = PrintLines(output_->Lines(page), page.orientation(), feedback);
    }
    if (!printed) {
        ShowWarning(QStringLiteral("Ошибка при печати."));
    }
}

void ShowPupilCard(QWidget* parent, const DataDirs& dirs, const PupilName& name,
                   std::shared_ptr<const ArchiveState> checked) {
    // Optional, so that the window can be built under the wait cursor inside the block and still
    // outlive it.
    std::optional<PupilCardWindow> window;
    std::shared_ptr<const ArchiveState> listed;
    {
        const WaitCursor busy;
        OpenedCard opened = OpenPupilCard(dirs, name, std::move(checked));
        listed = std::move(opened.listed);
        window.emplace(std::move(opened.card), parent);
    }
    // Without a listed archive there is nothing to compare with, and the card stays as opened. The
    // check starts before exec, whose event loop then delivers its result.
    if (listed) {
        window->CheckTree(dirs, std::move(listed));
    }
    window->exec();
}
