/*
 * Opens the live window on a file, changes that file from the test or from another process, and
 * checks the rows, figures, buttons and reports that follow. The file's records are the measure:
 * the expected rows are made from them by SortedRows and compared with the grid's own. Changes
 * reach the window through the event loop, so a test changes the file and then waits until the
 * rows match. The window is local to each test and goes before the fixture removes the directory.
 */
#include "live/LiveWindow.h"

#include "live/ArrivalGrid.h"
#include "live/MarkBars.h"
#include "report/SaveResultsDialog.h"
#include "testkit/Fixture.h"
#include "tests/live/LiveSupport.h"
#include "tests/live/writer/WrittenRecords.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/NextModal.h"
#include "text/Cp1251.h"
#include "ui/BusyScope.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using livetest::Append;
using livetest::BytesOf;
using livetest::RecordsIn;
using livetest::Rows;
using livetest::SortedRows;
using testkit::TreeWriter;

namespace {

// Handed to the window apart from the file's path; the file name offered when saving is made from
// these three.
const TestNames kTest{testkit::Cp("5А"), testkit::Cp("Физика"), testkit::Cp("12.05.2004")};

std::vector<TResultRec> Written(int first, int count) {
    std::vector<TResultRec> records;
    for (int i = first; i < first + count; ++i) {
        records.push_back(WrittenRecord(i));
    }
    return records;
}

// The first `count` records in file order, sorted only after they are picked; sorting first would
// pick other people. `count` must not exceed the number of records.
std::vector<std::string> FirstOf(const std::vector<TResultRec>& records, std::size_t count) {
    return SortedRows({records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count)});
}

class LiveWindowTest : public ::testing::Test {
protected:
    fs::path File() const { return tmp.Path() / "12.05.2004.res"; }

    // Gives back a window already shown and active, as keyboard input needs. The default poll of
    // 100 ms keeps a polling run short; tests that wait on other delays pass their own times.
    std::unique_ptr<LiveWindow> Open(FollowTimes times = {.poll = 100ms},
                                     FileFollower::Notice notice = FileFollower::Notice::AsTheFileSystemAllows) {
        auto window = std::make_unique<LiveWindow>(File(), kTest, times, notice);
        ShowAndActivate(*window);
        return window;
    }

    // Waits for all the rows to match at once, so missing, doubled or misplaced rows end in false
    // when the time is up.
    static bool ShowsRows(LiveWindow& window, const std::vector<std::string>& rows, int within = 5000) {
        return QTest::qWaitFor([&] { return Rows(window.Grid()) == rows; }, within);
    }

    testkit::TempDir tmp;
};

} // namespace

// Another process appends at random moments, a third of the records in two writes with a pause between: at
// every moment the table is the file's whole records so far, sorted as the report window sorts them, none
// twice; the figures above it count the same records.
class LiveWindowWriter : public LiveWindowTest, public ::testing::WithParamInterface<FileFollower::Notice> {};

TEST_P(LiveWindowWriter, ShowsExactlyTheFileAsAnotherProgramAppendsToIt) {
    // Records present before the window opens, so the first fill and the later appends are both
    // covered.
    TreeWriter::WriteBytes(File(), BytesOf(Written(0, 3)));
    const auto window = Open({.poll = 100ms}, GetParam());
    std::vector<std::vector<std::string>> seen;
    // A copy of the rows at each showing, so that states in between can be judged after the writer
    // is done.
    QObject::connect(window.get(), &LiveWindow::Shown, [&] { seen.push_back(Rows(window->Grid())); });
    ASSERT_TRUE(ShowsRows(*window, FirstOf(Written(0, 3), 3)));

    constexpr int kAppended = 40;
    // Starts at index 3, right after the records already there, and makes 43 in all. The seed
    // differs between the two kinds of notice, so their pauses differ too.
    livetest::Writer writer(File(), 3, kAppended, 20261225 + static_cast<unsigned>(GetParam()), 60);
    ASSERT_TRUE(writer.Finished());
    const std::vector<TResultRec> records = RecordsIn(File());
    // Checks the writer's own work first, so a mismatch further down can only concern the window.
    ASSERT_EQ(records, Written(0, 3 + kAppended));
    ASSERT_TRUE(ShowsRows(*window, SortedRows(records)));
    for (const auto& rows : seen) {
        // Keeps FirstOf within the records; more rows than records would also mean that some were
        // shown twice.
        ASSERT_LE(rows.size(), records.size());
        // A showing of n rows must be the first n records of the file, sorted. This catches a gap,
        // a doubled row and a half-written record alike, at whatever moment the showing was made.
        EXPECT_EQ(rows, FirstOf(records, rows.size()));
    }
    EXPECT_GT(seen.size(), 3u) << "the rows came in as they were written, not all at once";

    double marks = 0;
    for (const TResultRec& record : records) {
        marks += record.Mark;
    }
    EXPECT_EQ(window->Finished()->text(), QLocale().toString(static_cast<int>(records.size())));
    EXPECT_EQ(window->MeanMark()->text(), QLocale().toString(marks / static_cast<double>(records.size()), 'f', 2));
    // The last in file order, which need not be the last row of the sorted table.
    const TResultRec& last = records.back();
    EXPECT_EQ(window->LastResult()->text(), DecodeCp1251(TimeOfDayText(last.TestTime, LongTimeFormat())) + ", " +
                                                DecodeCp1251(last.Surname) + " " + DecodeCp1251(last.FirstName));
    EXPECT_EQ(window->LastResult()->accessibleDescription(), window->LastResult()->text());
    EXPECT_FALSE(window->StateLine()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Notice, LiveWindowWriter,
                         ::testing::Values(FileFollower::Notice::AsTheFileSystemAllows, FileFollower::Notice::Polling),
                         [](const auto& info) {
                             return info.param == FileFollower::Notice::Polling ? "Polling" : "Told";
                         });

TEST_F(LiveWindowTest, ReplacementShrinkingAndRemovalShowTheFileAsItIsThen) {
    TreeWriter::WriteBytes(File(), BytesOf(Written(0, 5)));
    const auto window = Open();
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(0, 5))));

    TreeWriter::WriteBytes(tmp.Path() / "new.res", BytesOf(Written(10, 3)));
    fs::rename(tmp.Path() / "new.res", File());
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(10, 3)))) << "replaced";

    // 120 bytes are one record, so of the three only record 10 is left.
    fs::resize_file(File(), 120);
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(10, 1)))) << "shrunk";
    EXPECT_EQ(window->Finished()->text(), "1");

    fs::remove(File());
    ASSERT_TRUE(ShowsRows(*window, {})) << "removed";
    EXPECT_TRUE(window->StateLine()->isVisible());
    EXPECT_TRUE(window->StateLine()->text().contains(QStringLiteral("удалён")));
    EXPECT_EQ(window->Finished()->text(), "0");
    // With no records there is no mean to work out, so words stand in place of a number.
    EXPECT_EQ(window->MeanMark()->text(), QStringLiteral("нет данных"));
    EXPECT_EQ(window->Bars()->Text(), QStringLiteral("нет данных"));
    EXPECT_FALSE(window->CopyButton()->isEnabled());

    TreeWriter::WriteBytes(File(), BytesOf(Written(20, 2)));
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(20, 2)))) << "made again";
    EXPECT_FALSE(window->StateLine()->isVisible());
    EXPECT_TRUE(window->CopyButton()->isEnabled());
}

// Rows that come in above keep the selection on its cells and the rows in view where they were; the one
// that came last is marked for a while, and nothing is left running after.
TEST_F(LiveWindowTest, ArrivalsKeepTheSelectionAndTheRowsInViewAndTheLastIsMarkedForAWhile) {
    std::vector<TResultRec> records;
    for (int i = 0; i < 60; ++i) {
        // The numbers run from 100 to 159, all of three digits, so sorting by bytes keeps them in
        // the order they were made.
        records.push_back(testkit::Person("Яшин" + std::to_string(100 + i), "Пётр"));
    }
    TreeWriter::WriteBytes(File(), BytesOf(records));
    const auto window = Open({.poll = 100ms, .arrivalShown = 300ms});
    // The header and 60 people; RowCount counts the header, while the model's row numbers start
    // below it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Grid().RowCount() == 61; }, 3000));
    ArrivalGrid* table = window->Table();
    // Scrolled to the middle, so there are hidden rows above, where the arrivals will be put in.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    // Lets the scrolling take effect before the cell at the top is read.
    QApplication::processEvents();
    const QModelIndex selected = window->Grid().index(40, 1);
    table->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    const QString selectedText = selected.data().toString();
    // The surname in the top row, which differs from row to row and so tells which row is at the
    // top.
    const QString topText = table->indexAt(QPoint(0, 0)).data().toString();
    // Empty text would mean that no cell lies at that point, and the comparison after the arrivals
    // would prove nothing.
    ASSERT_FALSE(topText.isEmpty());

    // Both sort above every row there is.
    const std::vector<TResultRec> arrivals = {testkit::Person("Абрамов", "Первый"),
                                              testkit::Person("Абрамов", "Второй")};
    // Both come in one append and share a surname, so they stay in file order as rows 0 and 1, and
    // the mark belongs to the one written last.
    Append(File(), BytesOf(arrivals));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Grid().RowCount() == 63; }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(table->indexAt(QPoint(0, 0)).data().toString(), topText);
    ASSERT_EQ(table->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedIndexes().front().data().toString(), selectedText);
    EXPECT_EQ(table->currentIndex().data().toString(), selectedText);
    ASSERT_EQ(table->MarkedRow(), 1) << "the second Абрамов, after the first";
    EXPECT_EQ(window->Grid().index(1, 1).data().toString(), QStringLiteral("Второй"));

    // -1 stands for no marked row; the mark was asked to last 300 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->MarkedRow() == -1; }, 3000));
    for (const QTimer* timer : window->findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive()) << timer->interval();
    }

    // At the table's start a row put in at the top is in view.
    table->verticalScrollBar()->setValue(0);
    // An empty surname sorts before any other, so this row goes in at the very top.
    Append(File(), BytesOf({testkit::Person("", "Безымянный")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Grid().RowCount() == 64; }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    // The new row's surname is empty, so it is known by the first name in column 1.
    EXPECT_EQ(table->indexAt(QPoint(0, 0)).siblingAtColumn(1).data().toString(), QStringLiteral("Безымянный"));
}

TEST_F(LiveWindowTest, ARecordLeftIncompleteGivesTheErrorReportOnceAndTheRowsStay) {
    TreeWriter::WriteBytes(File(), BytesOf(Written(0, 2)));
    const auto window = Open({.poll = 100ms, .incomplete = 300ms});
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(0, 2))));
    // In place before the bytes are written, so that no box can open unseen.
    ModalWatcher boxes;
    const auto third = BytesOf(Written(2, 1));
    // 20 bytes are missing, and they stay missing beyond the 300 ms allowed.
    Append(File(), {third.begin(), third.begin() + 100});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Boxes().empty(); }, 5000));
    // Over twice the allowed wait, enough for a second report to appear if one were made.
    QTest::qWait(800);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The text ends in a full stop, which the follower's own reason does not have.
    EXPECT_EQ(boxes.Boxes().front().text, QStringLiteral("Read beyond end of file."));
    EXPECT_EQ(boxes.Boxes().front().icon, QMessageBox::Critical);
    EXPECT_EQ(Rows(window->Grid()), SortedRows(Written(0, 2)));

    Append(File(), {third.begin() + 100, third.end()});
    EXPECT_TRUE(ShowsRows(*window, SortedRows(Written(0, 3))));
}

TEST_F(LiveWindowTest, TheTableCopiesAndSavesAsTheReportWindowsDoes) {
    // The file exists and can be read but holds no records, which is not the same as a missing
    // file.
    TreeWriter::WriteBytes(File(), {});
    const auto window = Open();
    for (QPushButton* button : {window->CopyButton(), window->SaveButton(), window->PrintButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString() << ": nobody has finished";
    }
    Append(File(), BytesOf(Written(0, 2)));
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(0, 2))));
    for (QPushButton* button : {window->CopyButton(), window->SaveButton(), window->PrintButton()}) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }

    // Emptied first, so that text left from before cannot satisfy the checks.
    QApplication::clipboard()->clear();
    QTest::keyClick(window->Table(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // The header line is copied too, its cells parted by tabs.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Фамилия\tИмя\tОтчество"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Ученик0"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Ученик1"))) << copied.toStdString();

    const QString target = QString::fromStdString((tmp.Path() / "итог.csv").string());
    QString suggested;
    // Set before the click on the save button, which does not return until the dialog is closed.
    OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
        // Read before the test types a name of its own over the suggestion.
        suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->setDirectory(QFileInfo(target).absolutePath());
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QFileInfo(target).fileName());
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    });
    window->SaveButton()->click();
    // Made from the group, the subject and the date; the followed file is called by the date
    // alone.
    EXPECT_EQ(suggested, QStringLiteral("5А Физика 12.05.2004.csv"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("Ученик0"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("Ученик1"))) << csv.toStdString();
}

// A save or a print reads the table while the program is busy and the windows repaint: what the file brings
// meanwhile waits, and comes in once the program is done.
TEST_F(LiveWindowTest, NewsWaitsWhileTheProgramIsBusyAndComesInAfter) {
    TreeWriter::WriteBytes(File(), BytesOf(Written(0, 1)));
    const auto window = Open();
    ASSERT_TRUE(ShowsRows(*window, SortedRows(Written(0, 1))));
    {
        // The program counts as busy until this object goes at the end of the block, so the append
        // and the whole wait have to lie within its life.
        const BusyScope busy;
        Append(File(), BytesOf(Written(1, 2)));
        QElapsedTimer waited;
        waited.start();
        // Seven poll periods, so the change has had ample time to be noticed. The windows are kept
        // painting meanwhile, as in a long save, and the short sleep keeps the loop from spinning.
        while (waited.elapsed() < 700) {
            BusyScope::KeepPainting();
            QThread::msleep(10);
        }
        // The two new records are in the file already, yet the table still shows the one it had.
        EXPECT_EQ(Rows(window->Grid()), SortedRows(Written(0, 1)));
    }
    // Nothing touches the file again after the block, so both records must come from the news held
    // back.
    EXPECT_TRUE(ShowsRows(*window, SortedRows(Written(0, 3))));
}
