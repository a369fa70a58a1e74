/*
 * Checks which printer a report goes to as queues and defaults change: the spooler's default, one
 * named in the environment, one kept from an earlier print, or none. Each test arranges its queues
 * first, then Print() runs PrintReport and hands back the message boxes it raised, and the jobs of
 * each queue show where the report went. The order matters, because the first successful print
 * fixes the printer for the prints that follow it.
 */
#include "report/PrintReport.h"

#include "print/PrinterTextDevice.h"

#include "testkit/Fixture.h"
#include "tests/print/TestSpooler.h"
#include "tests/support/ModalWatcher.h"

#include <QPageSize>
#include <unistd.h>

using testkit::Cp;

namespace {

// On the scheduler that starts with no queue; every test sets up the queues it needs and leaves none.
class DefaultPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SPOOLER(spooler_, "VEDATOR_EMPTY_CUPS_SERVER");
        spooler_->RemoveAllQueues();
        grid_.SetRowCount(2);
        grid_.SetCell(0, 1, Cp("Антонов"));
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp was skipped or failed, and then there may be no
        // spooler to clear.
        if (spooler_) {
            spooler_->RemoveAllQueues();
        }
    }

    std::vector<ModalWatcher::Seen> Print() {
        // The watcher has to exist before PrintReport runs, or a box shown during the print would
        // go unrecorded.
        const ModalWatcher watcher;
        PrintReport(grid_, Cp("5А"), Cp("Физика"), Cp("12.05.2004"));
        return watcher.Boxes();
    }

    static void ExpectPrintWarning(const std::vector<ModalWatcher::Seen>& boxes) {
        // A failed ASSERT returns from this helper alone, which is enough to keep boxes[0] from
        // being read in an empty list.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("Ошибка при печати."));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    }

    // Queue names of this test alone: the scheduler's job history outlives the queues of earlier tests.
    static std::string Unique(const char* name) { return name + std::to_string(::getpid()); }

    std::set<int> JobsOf(const std::string& queue) const { return spooler_->JobsOf(queue); }

    std::optional<printtest::Spooler> spooler_;
    TextGridModel grid_{7};
};

TEST_F(DefaultPrinterTest, NoQueueAtAllGivesThePrintWarningAndNoJob) {
    // The scheduler keeps the jobs of earlier tests in its history (those of removed queues may be leaving it
    // meanwhile): only a new one would be this print's.
    const std::set<int> before = spooler_->JobIds();
    ExpectPrintWarning(Print());
    for (const int id : spooler_->JobIds()) {
        EXPECT_TRUE(before.contains(id)) << "job " << id;
    }
}

TEST_F(DefaultPrinterTest, WithNoPrinterAFileGetsAnA4PagePrintableToItsEdgesTurnedAsAsked) {
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QPageLayout page = ReportPageLayout(orientation);
        EXPECT_EQ(page.pageSize().id(), QPageSize::A4);
        EXPECT_EQ(page.orientation(), orientation);
        EXPECT_EQ(page.margins(), QMarginsF());
    }
}

TEST_F(DefaultPrinterTest, ThePrinterOfTheFirstPrintIsKeptWhenTheDefaultChanges) {
    const std::string first = Unique("First");
    const std::string second = Unique("Second");
    spooler_->AddDiscardingQueue(first);
    spooler_->AddDiscardingQueue(second);
    spooler_->SetDefault(first);
    EXPECT_TRUE(Print().empty());

    // The default changes only after a print has gone to the first queue. That queue then holds 2
    // jobs, one from before the change and one from after, and the second holds none.
    spooler_->SetDefault(second);
    EXPECT_TRUE(Print().empty());
    EXPECT_EQ(JobsOf(first).size(), 2u);
    EXPECT_TRUE(JobsOf(second).empty());
}

TEST_F(DefaultPrinterTest, TheUsersOwnDefaultInTheEnvironmentComesBeforeTheSpoolers) {
    const std::string spoolers = Unique("Spoolers");
    const std::string users = Unique("Users");
    spooler_->AddDiscardingQueue(spoolers);
    spooler_->AddDiscardingQueue(users);
    spooler_->SetDefault(spoolers);
    // The environment belongs to the whole process, so the variable is unset as soon as the print
    // returns. EXPECT_TRUE lets the test go on after a failure, where ASSERT_TRUE would leave
    // before the unset.
    qputenv("LPDEST", QByteArray::fromStdString(users));
    EXPECT_TRUE(Print().empty());
    qunsetenv("LPDEST");
    EXPECT_EQ(JobsOf(users).size(), 1u);
    EXPECT_TRUE(JobsOf(spoolers).empty());
}

TEST_F(DefaultPrinterTest, AKeptPrinterThatHasGoneGivesThePrintWarningNotAnotherPrinter) {
    const std::string first = Unique("First");
    const std::string second = Unique("Second");
    spooler_->AddDiscardingQueue(first);
    spooler_->SetDefault(first);
    EXPECT_TRUE(Print().empty());

    // The first queue goes only after a print has used it, and a second one becomes the default,
    // so a print that quietly changed printers would leave a job there.
    printtest::RunOrFail(QStringLiteral("lpadmin"), {"-x", QString::fromStdString(first)});
    spooler_->AddDiscardingQueue(second);
    spooler_->SetDefault(second);
    ExpectPrintWarning(Print());
    EXPECT_TRUE(JobsOf(second).empty());
}

} // namespace
