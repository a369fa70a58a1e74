/*
 * Drives the report window through its drop-down lists while the result file behind the chosen
 * date is being appended to, then checks the table, the message boxes and the disk. A spawned
 * shell does the appending, so the growth comes from a separate process. The first test lists the
 * dates, starts that process, waits until the file has visibly grown and only then picks the date,
 * so loading and appending can overlap. The second needs no other process: it picks a date whose
 * file opens but cannot be read.
 */
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/reliability/TreeSnapshot.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "ui/DropDownList.h"

#include <QTest>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;
using testkit::TreeWriter;

extern char** environ;

namespace {

constexpr int kWritten = 50;
constexpr int kAppended = 1500;

// Another program appending one record at a time, each with a write of its own, while the window reads.
class Appender {
public:
    // Both paths stand between single quotes in the script, so neither may contain one.
    // posix_spawnp returns zero on success and an error number otherwise, which is why the result
    // is compared with 0.
    Appender(const fs::path& record, const fs::path& file) {
        const std::string script = "i=0; while [ $i -lt " + std::to_string(kAppended) + " ]; do cat '" +
                                   record.string() + "' >> '" + file.string() + "'; i=$((i+1)); done";
        const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
        started_ = ::posix_spawnp(&pid_, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    ~Appender() {
        // Wait clears this flag once the child is reaped; without the check, the signal could
        // reach an unrelated process that has since been given the same pid.
        if (started_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool Started() const { return started_; }
    // True only for a normal exit with status 0. A second call returns false, because the first
    // clears the flag whatever the outcome.
    bool Wait() {
        int status = 0;
        const bool waited = started_ && ::waitpid(pid_, &status, 0) == pid_;
        started_ = false;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = 0;
    bool started_ = false;
};

// An error counts as size 0, so a polling caller keeps waiting instead of meeting an exception.
std::uintmax_t Size(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

} // namespace

// The reader takes the file's length afresh at every record, so it reads what was appended meanwhile. A
// record caught half-written is a trailing incomplete record: the general error report, the rows read kept.
TEST(AppendWhileReading, EveryRowShownIsAWholeRecordAndNothingElseOnDiskChanges) {
    testkit::TempDir tmp;
    const TreeWriter tree(tmp.Path());
    // The fraction of the number is the time of day: 45000.5 shows as 12:00:00, and 45000.75 in
    // the appended record as 18:00:00.
    std::vector<TResultRec> written(kWritten, Person("Иванов", "Иван", "Иванович", 45000.5, 10, 7, 4));
    const fs::path live = tree.Results("5А", "Физика", "live", written);
    const fs::path record = tmp.Path() / "outside" / "one.rec";
    TreeWriter::WriteBytes(record, TreeWriter::Concat({Person("Дописанный", "Пётр", "Петрович", 45000.75, 20, 19, 5)}));
    const std::string liveLine = live.lexically_relative(tmp.Path()).string();
    // Taken after the record to append is written, so that file belongs to the baseline; the
    // growing file is left out of both snapshots.
    const auto before = WithoutEntry(TreeSnapshot(tmp.Path()), liveLine);

    TReportForm form{DataDirs::At(tmp.Path())};
    ShowAndActivate(form);
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, "5А");
    ClickInto(form.SubjCB);
    PickItem(form.SubjCB, "Физика");
    ClickInto(form.DateCB);

    Appender appender(record, live);
    ASSERT_TRUE(appender.Started());
    // More than 60 records' worth of bytes must exist before the date is picked, which is what
    // lets the row count below be required to exceed 60.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Size(live) > (kWritten + 10) * result_layout::kRecordSize; }));
    ModalWatcher watcher;
    PickItem(form.DateCB, "live");

    const TextGridModel& grid = form.Grid();
    ASSERT_LE(watcher.Boxes().size(), 1u);
    if (!watcher.Boxes().empty()) {
        EXPECT_EQ(watcher.Boxes()[0].text, "Read beyond end of file.");
        EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    }
    // Row 0 is the header, so the records shown number one less than the rows: from 61 to 1550
    // here.
    EXPECT_GT(grid.RowCount() - 1, kWritten + 10);
    EXPECT_LE(grid.RowCount() - 1, kWritten + kAppended);
    int appended = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const bool isAppended = grid.Cell(0, row) == Cp("Дописанный");
        appended += isAppended ? 1 : 0;
        const std::vector<std::string> whole = isAppended
                                                   ? std::vector<std::string>{Cp("Пётр"), "18:00:00", "20", "19", "5"}
                                                   : std::vector<std::string>{Cp("Иван"), "12:00:00", "10", "7", "4"};
        ASSERT_EQ(grid.Cell(1, row), whole[0]) << row;
        ASSERT_EQ(grid.Cell(3, row), whole[1]) << row;
        ASSERT_EQ(grid.Cell(4, row), whole[2]) << row;
        ASSERT_EQ(grid.Cell(5, row), whole[3]) << row;
        ASSERT_EQ(grid.Cell(6, row), whole[4]) << row;
    }
    // Rows not appended must be exactly the original 50: with 80 records shown, 30 would be
    // appended ones.
    EXPECT_EQ(grid.RowCount() - 1 - appended, kWritten);

    // The size and the snapshot are stable only once the appending process has ended.
    ASSERT_TRUE(appender.Wait());
    EXPECT_EQ(Size(live), (kWritten + kAppended) * result_layout::kRecordSize);
    EXPECT_EQ(WithoutEntry(TreeSnapshot(tmp.Path()), liveLine), before);
}

// A read the system refuses (here /proc/self/mem, whose first page no process has mapped) is reported in
// the system's own words, and the table is left as it was emptied.
TEST(AppendWhileReading, AReadTheSystemRefusesIsReportedInItsWords) {
    testkit::TempDir tmp;
    const TreeWriter tree(tmp.Path());
    tree.Results("5А", "Физика", "whole", {Person("Иванов")});
    fs::create_symlink("/proc/self/mem", tree.Subject("5А", "Физика") / "unreadable.res");

    TReportForm form{DataDirs::At(tmp.Path())};
    ShowAndActivate(form);
    ChooseTest(form, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("whole"));
    // A filled row first, so that the empty cell checked at the end proves the failed load cleared
    // the table.
    ASSERT_EQ(form.Grid().Cell(0, 1), Cp("Иванов"));
    ModalWatcher watcher;
    ClickInto(form.DateCB);
    PickItem(form.DateCB, "unreadable");
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, QString::fromStdString(std::system_category().message(EIO)) + u'.');
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    // The header and one blank row.
    EXPECT_EQ(form.Grid().RowCount(), 2);
    EXPECT_EQ(form.Grid().Cell(0, 1), "");
}
