#include "report/ReportFrmUnt.h"

#include "gradebook/GradebookWindow.h"
#include "report/PrintPreviewDialog.h"
#include "testkit/Fixture.h"
#include "tests/print/TestSpooler.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/NextModal.h"
#include "ui/BitBtn.h"
#include "ui/BusyScope.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

using testkit::Person;

namespace {

// What a timer saw of the program while a print ran: it fires only while the print lets the event loop run.
class PrintProbe : public QObject {
public:
    explicit PrintProbe(TReportForm& form) : form_(form) {
        form_.sg1->viewport()->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(100);
        sinceTick_.start();
    }

    int ticks = 0;
    int busyTicks = 0;       // the program busy and the pointer saying so
    int busyUnshown = 0;     // the program busy and the pointer not saying so
    int paintsSeen = 0;      // of the grid, asked for at every tick
    qint64 longestGapMs = 0; // between two ticks, or the start and the first: how long the loop was held
    QString progressText;    // of the print's own window, once it showed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && ticks > 0) {
            ++paintsSeen;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Tick() {
        // The message box after the print runs an event loop of its own, also between its closing and its end.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(window) != nullptr) {
                return;
            }
        }
        longestGapMs = std::max(longestGapMs, sinceTick_.elapsed());
        sinceTick_.start();
        ++ticks;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (BusyScope::Active()) {
            ++(cursor != nullptr && cursor->shape() == Qt::WaitCursor ? busyTicks : busyUnshown);
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("PrintProgress") && window->isVisible()) {
                progressText = window->findChild<QLabel*>()->text();
            }
        }
        form_.sg1->viewport()->update();
        if (ticks == 2) {
            // The user presses "Печать" again and then closes the window: neither handler may run now.
            form_.PrnBtn->click();
            form_.BitBtn1->click();
        }
    }

    TReportForm& form_;
    QTimer timer_;
    QElapsedTimer sinceTick_;
};

// The report window with one test of n people, printing to a queue that throws its output away, on the
// scheduler the environment variable names.
class BusyPrintTest : public ::testing::Test {
protected:
    void Start(const char* variable, int people) {
        SKIP_WITHOUT_SPOOLER(spooler_, variable);
        spooler_->RemoveAllQueues();
        queue_ = "Busy" + std::to_string(::getpid());
        spooler_->AddDiscardingQueue(queue_);
        spooler_->SetDefault(queue_);
        std::vector<TResultRec> records;
        for (int i = 0; i < people; ++i) {
            records.push_back(Person("Антонов"));
        }
        testkit::TreeWriter(tmp_.Path()).Results("5А", "Физика", "12.05.2004", records);
        form_ = std::make_unique<TReportForm>(DataDirs::At(tmp_.Path()));
        ShowAndActivate(*form_);
        ChooseTest(*form_, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("12.05.2004"));
    }

    // The report window over the spooler the tests stall, its scheduler's process; 0 when that cannot be.
    int StartStalled() {
        Start("VEDATOR_STALLED_CUPS_SERVER", 3);
        if (IsSkipped() || HasFailure()) {
            return 0;
        }
        const int pid = spooler_->SchedulerPid();
        EXPECT_GT(pid, 0);
        return pid;
    }

    void TearDown() override {
        if (spooler_) {
            ::kill(spooler_->SchedulerPid(), SIGCONT);
            spooler_->RemoveAllQueues();
        }
    }

    // Presses "Печать" as a user does, while the probe looks on.
    std::vector<ModalWatcher::Seen> Print(std::unique_ptr<PrintProbe>& probe) {
        const ModalWatcher watcher;
        probe = std::make_unique<PrintProbe>(*form_);
        QTest::mouseClick(form_->PrnBtn, Qt::LeftButton);
        return watcher.Boxes();
    }

    void ExpectAliveButBusyThroughout(const PrintProbe& probe) {
        ASSERT_GT(probe.ticks, 2);
        EXPECT_EQ(probe.busyTicks, probe.ticks);
        EXPECT_GT(probe.paintsSeen, 0);
        EXPECT_TRUE(form_->isVisible());
        EXPECT_FALSE(BusyScope::Active());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    std::optional<printtest::Spooler> spooler_;
    std::string queue_;
    testkit::TempDir tmp_;
    std::unique_ptr<TReportForm> form_;
};

// Resumes the scheduler if a print waits for it far beyond the deadline: the test then fails, not hangs.
class Watchdog {
public:
    explicit Watchdog(int pid)
        : thread_([this, pid] {
              for (int i = 0; i < 400 && !done_; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              if (!done_) {
                  fired_ = true;
                  ::kill(pid, SIGCONT);
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    std::atomic<bool> done_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

TEST_F(BusyPrintTest, AStalledSpoolerGivesThePrintWarningSoonWhileTheWindowRepaintsAndTakesNoAction) {
    const int pid = StartStalled();
    if (pid <= 0) {
        return;
    }
    const QString warning = QStringLiteral("Ошибка при печати.");
    std::unique_ptr<PrintProbe> probe;

    // Stalled before the first print has found the default printer.
    {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        const Watchdog watchdog(pid);
        const auto boxes = Print(probe);
        EXPECT_FALSE(watchdog.Fired()) << "the print waited for the stalled spooler";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, warning);
        ExpectAliveButBusyThroughout(*probe);
        ::kill(pid, SIGCONT);
    }
    // Answering again: the print goes through once, though "Печать" was pressed again meanwhile.
    EXPECT_TRUE(Print(probe).empty());
    EXPECT_TRUE(spooler_->WaitUntilIdle());
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u);

    // Stalled once the printer of the run is known.
    {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        const Watchdog watchdog(pid);
        const auto boxes = Print(probe);
        EXPECT_FALSE(watchdog.Fired()) << "the print waited for the stalled spooler";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, warning);
        ExpectAliveButBusyThroughout(*probe);
        ::kill(pid, SIGCONT);
    }
    EXPECT_TRUE(spooler_->WaitUntilIdle());
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u);
}

// The preview asks the spooler for the page first: while a stalled one is waited for, the window repaints and
// takes no action; then the preview opens on the paper it falls back to.
TEST_F(BusyPrintTest, APreviewOverAStalledSpoolerRepaintsTheWindowAndTakesNoActionUntilItOpens) {
    const int pid = StartStalled();
    if (pid <= 0) {
        return;
    }
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const Watchdog watchdog(pid);
    const ModalWatcher watcher;
    const PrintProbe probe(*form_);
    // As the preview shows; a tick may fall between the wait's end and that.
    int busyTicks = -1;
    int busyUnshown = -1;
    int paints = -1;
    OnNextModal<PrintPreviewDialog>([&](PrintPreviewDialog* preview) {
        busyTicks = probe.busyTicks;
        busyUnshown = probe.busyUnshown;
        paints = probe.paintsSeen;
        preview->close();
    });
    QTest::keySequence(form_->DateCB, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    ::kill(pid, SIGCONT);
    EXPECT_FALSE(watchdog.Fired()) << "the preview waited for the stalled spooler";
    ASSERT_GT(busyTicks, 2) << "the window did not repaint while the spooler was asked";
    EXPECT_EQ(busyUnshown, 0);
    EXPECT_GT(paints, 0);
    // "Печать" and "Закрыть", pressed meanwhile, did nothing.
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(spooler_->JobsOf(queue_).empty());
}

// The gradebook's print asks the stalled spooler for the page and then for the printer: the windows repaint
// throughout, never held for a second, until the print's warning.
TEST_F(BusyPrintTest, AGradebookPrintOverAStalledSpoolerNeverHoldsTheWindowsUntilItsWarning) {
    const int pid = StartStalled();
    if (pid <= 0) {
        return;
    }
    GradebookWindow gradebook(ReadGradebook(DataDirs::At(tmp_.Path()), testkit::Cp("5А"), testkit::Cp("Физика")),
                              testkit::Cp("5А"), testkit::Cp("Физика"));
    ShowAndActivate(gradebook);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const Watchdog watchdog(pid);
    const ModalWatcher watcher;
    const PrintProbe probe(*form_);
    QTest::mouseClick(gradebook.PrintButton(), Qt::LeftButton);
    ::kill(pid, SIGCONT);
    EXPECT_FALSE(watchdog.Fired()) << "the print waited for the stalled spooler";
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Ошибка при печати."));
    ASSERT_GT(probe.ticks, 2);
    EXPECT_EQ(probe.busyTicks, probe.ticks);
    EXPECT_LT(probe.longestGapMs, 1000);
}

TEST_F(BusyPrintTest, ALongPrintShowsThePagesLaidOutWhileTheWindowRepaintsAndTakesNoAction) {
    Start("VEDATOR_EMPTY_CUPS_SERVER", 20000);
    if (IsSkipped() || HasFailure()) {
        return;
    }
    std::unique_ptr<PrintProbe> probe;
    EXPECT_TRUE(Print(probe).empty());
    ExpectAliveButBusyThroughout(*probe);
    EXPECT_TRUE(probe->progressText.startsWith(QStringLiteral("Подготовлено страниц: ")))
        << probe->progressText.toStdString();
    // Taken by the spooler (whose filters may still be at it).
    EXPECT_EQ(spooler_->JobsOf(queue_).size(), 1u);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->objectName() == QStringLiteral("PrintProgress") && window->isVisible());
    }
}

} // namespace
