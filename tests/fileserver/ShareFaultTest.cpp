/*
 * Drives the report and administration windows over a mounted share whose server fails at a chosen
 * moment, and checks what the user sees then and after the server is back. SetUp writes a large
 * tree on the server and mounts it. Each case brings a window to the point of failure, calls Fail
 * directly or from a hook, runs the step that meets it inside Bounded, then calls ComeBack and
 * repeats the work. A hook is armed just before its step, or earlier reads would set it off. The
 * last test keeps the server up and rewrites the file during the load instead.
 */
#include "admin/AdminFrmUnt.h"
#include "admin/DeleteDirSeam.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/fileserver/support/ReadHook.h"
#include "tests/fileserver/support/ShareTest.h"
#include "tests/reliability/TreeSnapshot.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;
using testkit::TreeWriter;

namespace {

enum class Fault { Stopped, Killed, Hung };
// Where the server fails: before the group list is made, while the date list is read, while the file is
// read (after its first block), after the date list and before the file is opened, within a deletion.
enum class When { BeforeListing, DuringListing, DuringLoad, BetweenListingAndLoad, DuringDeletion };

constexpr int kRecords = 20000; // 2.4 MB: a file read in several blocks
constexpr int kDates = 2000;    // a directory read in several batches
// Must be at least two, as the deletion is broken at its second file.
constexpr int kDeleted = 6;

// Padded to five digits so that text order is number order: 7 gives "00007" after the stem, and
// 20000 still fits. The row checks after sorting rest on this. Also used for file names.
std::string Surname(const char* stem, int i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", i);
    return stem + std::string(digits);
}

// In file order the surnames fall, so the sorted table is the file reversed.
std::vector<TResultRec> BigFile(const char* stem) {
    std::vector<TResultRec> records;
    for (int i = 0; i < kRecords; ++i) {
        // The first record gets number 20000 and the last 00001, so row 1 of a table tells file
        // order from sorted order.
        records.push_back(Person(Surname(stem, kRecords - i)));
    }
    return records;
}

void WriteTree(const TreeWriter& tree) {
    // This directory holds 2001 files: the big one and the 2000 with one record, "д00000" to
    // "д01999".
    tree.Results("5А", "Физика", "большой", BigFile("Ф"));
    for (int i = 0; i < kDates; ++i) {
        tree.Results("5А", "Физика", Surname("д", i), {Person("Иванов")});
    }
    for (int i = 1; i <= kDeleted; ++i) {
        tree.Results("7Б", "Физика", Surname("", i), {Person("Петров")});
    }
}

QStringList AllDates() {
    QStringList dates = {"большой"};
    for (int i = 0; i < kDates; ++i) {
        dates.push_back(QString::fromStdString(Surname("д", i)));
    }
    // Both sides of a comparison are sorted alike, so the order in which the directory is read
    // does not matter.
    dates.sort();
    return dates;
}

QStringList Sorted(QStringList items) {
    items.sort();
    return items;
}

const char* Name(Fault fault) {
    switch (fault) {
    case Fault::Stopped:
        return "Stopped";
    case Fault::Killed:
        return "Killed";
    case Fault::Hung:
        return "Hung";
    }
    return "";
}

const char* Name(When when) {
    switch (when) {
    case When::BeforeListing:
        return "BeforeListing";
    case When::DuringListing:
        return "DuringListing";
    case When::DuringLoad:
        return "DuringLoad";
    case When::BetweenListingAndLoad:
        return "BetweenListingAndLoad";
    case When::DuringDeletion:
        return "DuringDeletion";
    }
    return "";
}

using FaultCase = std::tuple<When, Fault>;

// Found by gtest through the tuple's arguments, which live in this namespace. Being no template,
// it is preferred to gtest's own printing of tuples.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << Name(std::get<0>(c)) << Name(std::get<1>(c));
}

class ShareFault : public ShareTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        WriteTree(ServerTree());
        MountShare();
    }

    void Fail() {
        switch (fault) {
        case Fault::Stopped:
            share->StopServer();
            break;
        case Fault::Killed:
            share->KillServer();
            break;
        case Fault::Hung:
            share->HangServer();
            break;
        }
    }

    // A hung server only needs resuming, the other two a new start. It returns after the wait, so
    // callers can go straight on to use the windows.
    void ComeBack() {
        if (fault == Fault::Hung) {
            share->ResumeServer();
        } else {
            share->StartServer();
        }
        WaitUntilTheShareAnswers();
    }

    // The step that meets the fault, bounded; its time goes to the log, for the notes on the client.
    template <class Step> void Bounded(Step step) {
        const HangGuard guard(*share);
        step();
        std::cout << "[ measured ] " << Name(when) << "/" << Name(fault) << ": " << guard.Elapsed().count() << " ms\n";
        EXPECT_FALSE(guard.Fired()) << "the step waited on the share longer than the client's timeouts allow";
    }

    void ExpectTableOfTheWholeFile(const TextGridModel& grid) {
        // One row more than the records, for the header. The asserts leave this helper at the
        // first wrong row, which spares the log thousands of failures, but the calling test goes
        // on.
        ASSERT_EQ(grid.RowCount(), kRecords + 1);
        for (int row = 1; row <= kRecords; ++row) {
            ASSERT_EQ(grid.Cell(0, row), Cp(Surname("Ф", row))) << row;
        }
    }

    // gtest sets the parameter before it makes the fixture, so it can be read in these
    // initializers.
    When when = std::get<0>(GetParam());
    Fault fault = std::get<1>(GetParam());
};

TEST_P(ShareFault, ReactsAsSpecifiedAndWorksWhenTheServerIsBack) {
    TReportForm reportForm(Dirs());
    TAdminForm admin(Dirs());
    // Optional so that emplace() can replace it: the old watcher is destroyed first and the new
    // one starts with no boxes.
    std::optional<ModalWatcher> watcher;
    watcher.emplace();
    // Stops short of the date list: opening that list is what reads the directory, and the cases
    // differ in when they let the server fail around it.
    const auto toDates = [&] {
        ShowAndActivate(reportForm);
        ClickInto(reportForm.GroupCB);
        PickItem(reportForm.GroupCB, "5А");
        ClickInto(reportForm.SubjCB);
        PickItem(reportForm.SubjCB, "Физика");
    };
    const TextGridModel& grid = reportForm.Grid();

    switch (when) {
    case When::BeforeListing:
        Fail();
        // Showing the form is what fills the group list, so this is the step that meets the fault;
        // hiding and showing it below asks for the list again.
        Bounded([&] { ShowAndActivate(reportForm); });
        // A listing that fails is empty.
        EXPECT_EQ(Items(reportForm.GroupCB), QStringList());
        EXPECT_TRUE(watcher->Boxes().empty());
        ComeBack();
        reportForm.hide();
        ShowAndActivate(reportForm);
        EXPECT_EQ(Items(reportForm.GroupCB), QStringList({"5А", "7Б"}));
        break;

    case When::DuringListing: {
        toDates();
        // Armed after toDates, whose own directory reads would otherwise be counted.
        readhook::After(readhook::Call::ReadDir, share->MountedDir(), 1, [&] { Fail(); });
        Bounded([&] { ClickInto(reportForm.DateCB); });
        ASSERT_TRUE(readhook::Fired());
        // Never half a listing: what the client had fetched before the failure, all of it, or nothing.
        const QStringList listed = Items(reportForm.DateCB);
        std::cout << "[ measured ] " << Name(when) << "/" << Name(fault) << ": " << listed.size() << " of "
                  << kDates + 1 << " dates listed\n";
        // Empty and complete both pass, as it depends on what the client already held; a partial
        // list fails the comparison.
        if (!listed.isEmpty()) {
            EXPECT_EQ(Sorted(listed), AllDates());
        }
        EXPECT_TRUE(watcher->Boxes().empty());
        ComeBack();
        // The subject is picked again so that the date list is made anew and not shown as the
        // failure left it.
        ClickInto(reportForm.SubjCB);
        PickItem(reportForm.SubjCB, "Физика");
        ClickInto(reportForm.DateCB);
        EXPECT_EQ(Sorted(Items(reportForm.DateCB)), AllDates());
        break;
    }

    case When::DuringLoad: {
        toDates();
        // The date list is opened before the hook is armed, so the failure hits the file's
        // contents and not the listing.
        ClickInto(reportForm.DateCB);
        readhook::After(readhook::Call::Read, share->MountedDir(), 1, [&] { Fail(); });
        Bounded([&] { PickItem(reportForm.DateCB, "большой"); });
        ASSERT_TRUE(readhook::Fired());
        // The system's text in the general error report; the rows read before stay, in file order.
        ASSERT_EQ(watcher->Boxes().size(), 1u);
        // The text comes from the C library, so the expected one is built the same way and holds
        // in any locale.
        EXPECT_EQ(watcher->Boxes()[0].text, QString::fromLocal8Bit(std::strerror(EIO)) + ".");
        EXPECT_EQ(watcher->Boxes()[0].icon, QMessageBox::Critical);
        const int rows = grid.RowCount() - 1;
        std::cout << "[ measured ] " << Name(when) << "/" << Name(fault) << ": " << rows << " of " << kRecords
                  << " rows kept\n";
        // At least one row, as the first block did arrive, and fewer than all, as the end of the
        // file did not.
        EXPECT_GE(rows, 1);
        EXPECT_LT(rows, kRecords);
        for (int row = 1; row <= rows; ++row) {
            // Not yet sorted: row 1 is number 20000, row 2 is 19999 and so on down.
            ASSERT_EQ(grid.Cell(0, row), Cp(Surname("Ф", kRecords + 1 - row))) << row;
        }
        ComeBack();
        watcher.emplace();
        Activate(reportForm); // the message box took the activation with it
        ChooseTest(reportForm, "5А", "Физика", "большой");
        EXPECT_TRUE(watcher->Boxes().empty());
        ExpectTableOfTheWholeFile(grid);
        break;
    }

    case When::BetweenListingAndLoad:
        toDates();
        ClickInto(reportForm.DateCB);
        // The whole list is in hand before the server fails, so only the opening of the file can
        // meet the fault.
        ASSERT_EQ(Items(reportForm.DateCB).size(), kDates + 1);
        Fail();
        Bounded([&] { PickItem(reportForm.DateCB, "большой"); });
        ASSERT_EQ(watcher->Boxes().size(), 1u);
        EXPECT_EQ(watcher->Boxes()[0].text, "Ошибка открытия файла.");
        // A file that can't be opened is a warning with its own text, unlike the critical box for
        // a read that breaks off.
        EXPECT_EQ(watcher->Boxes()[0].icon, QMessageBox::Warning);
        // The header and one blank row: no record was read.
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.Cell(0, 1), "");
        ComeBack();
        watcher.emplace();
        Activate(reportForm); // the message box took the activation with it
        ChooseTest(reportForm, "5А", "Физика", "большой");
        EXPECT_TRUE(watcher->Boxes().empty());
        ExpectTableOfTheWholeFile(grid);
        break;

    case When::DuringDeletion: {
        // Snapshots are taken in the server's own directory and not through the mount, so they can
        // be made while the server is down.
        const auto before = TreeSnapshot(share->ServerDir());
        admin.FillLists();
        ShowAndActivate(admin);
        PickItem(admin.GroupCB2, "7Б");
        int unlinks = 0;
        delete_dir_seam::beforeStep = [&](delete_dir_seam::Step step, const fs::path&) {
            // The count goes up before the unlink is tried: the first file is removed, and the
            // server fails just ahead of the second.
            if (step == delete_dir_seam::Step::Unlink && ++unlinks == 2) {
                Fail();
            }
            // True lets the real step go on, so the deletion itself runs into the lost server.
            return true;
        };
        Bounded([&] { QTest::mouseClick(admin.Del2Btn, Qt::LeftButton); });
        // The lambda refers to locals of this block and the seam outlives them; the second
        // deletion below also has to run without it.
        delete_dir_seam::beforeStep = {};
        // A third unlink would raise the count even if it failed too, so exactly 2 shows that
        // nothing more was tried.
        EXPECT_EQ(unlinks, 2) << "the deletion goes on after a failed step";
        // Stopped with the tree partly removed, nothing else touched; the group stays listed and picked.
        EXPECT_EQ(TreeSnapshot(share->ServerDir()), WithoutEntry(before, "Результаты/7Б/Физика/00001.res"));
        EXPECT_EQ(Items(admin.GroupCB2), QStringList({"5А", "7Б"}));
        EXPECT_EQ(admin.GroupCB2->currentText(), "7Б");
        EXPECT_TRUE(watcher->Boxes().empty());
        ComeBack();
        // The group is still picked, so one more click finishes the work: what is left of the
        // group goes, directory included.
        QTest::mouseClick(admin.Del2Btn, Qt::LeftButton);
        EXPECT_EQ(TreeSnapshot(share->ServerDir()), WithoutEntry(before, "Результаты/7Б"));
        EXPECT_EQ(Items(admin.GroupCB2), QStringList({"5А"}));
        break;
    }
    }
}

// Five moments with three faults make 15 tests, with names such as "DuringLoadHung".
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareFault,
    ::testing::Combine(::testing::Values(When::BeforeListing, When::DuringListing, When::DuringLoad,
                                         When::BetweenListingAndLoad, When::DuringDeletion),
                       ::testing::Values(Fault::Stopped, Fault::Killed, Fault::Hung)),
    [](const auto& info) { return std::string(Name(std::get<0>(info.param))) + Name(std::get<1>(info.param)); });

// The server rewrites a file in place while the window reads it: the client may hand on bytes it holds
// from before. Whatever mix of old and new whole records that gives is shown as read, silently; the next
// load shows the new file.
TEST_F(ShareTest, FileRewrittenInPlaceWhileReadIsShownAsRead) {
    const fs::path file = ServerTree().Results("5А", "Физика", "большой", BigFile("Ф"));
    MountShare();
    TReportForm report(Dirs());
    ShowAndActivate(report);
    ClickInto(report.GroupCB);
    PickItem(report.GroupCB, "5А");
    ClickInto(report.SubjCB);
    PickItem(report.SubjCB, "Физика");
    ClickInto(report.DateCB);
    // Armed after the date list is open, so the rewrite comes during the load of the big file.
    readhook::After(readhook::Call::Read, share->MountedDir(), 1, [&] {
        // The same number of records, with surnames of the same length, so old and new records
        // begin at the same offsets and a mix of blocks still holds whole records.
        const auto bytes = TreeWriter::Concat(BigFile("Н"));
        // Opened for reading as well as writing, which keeps the contents; with out alone the file
        // would be cut to nothing first and the reader could meet a short one.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    std::optional<ModalWatcher> watcher;
    watcher.emplace();
    {
        const HangGuard guard(*share);
        PickItem(report.DateCB, "большой");
    }
    ASSERT_TRUE(readhook::Fired());
    EXPECT_TRUE(watcher->Boxes().empty());
    const TextGridModel& grid = report.Grid();
    ASSERT_EQ(grid.RowCount(), kRecords + 1);
    std::set<std::string> numbers;
    int fresh = 0;
    for (int row = 1; row <= kRecords; ++row) {
        const std::string surname(grid.Cell(0, row));
        const bool isNew = surname.starts_with(Cp("Н"));
        ASSERT_TRUE(isNew || surname.starts_with(Cp("Ф"))) << row;
        fresh += isNew ? 1 : 0;
        // The letter is one byte in this encoding, so the rest is the number. Old and new records
        // at one offset share it: "Ф00007" and "Н00007" both leave "00007", and showing both would
        // make the set smaller than the row count.
        numbers.insert(surname.substr(1));
    }
    EXPECT_EQ(numbers.size(), std::size_t{kRecords}) << "every record once, old or new";
    // The share of old rows is only logged, since any mix is right.
    std::cout << "[ measured ] rewritten in place: " << kRecords - fresh << " of " << kRecords << " rows still old\n";

    watcher.emplace();
    Activate(report); // the window may have lost the activation during the long load
    ChooseTest(report, "5А", "Физика", "большой");
    EXPECT_TRUE(watcher->Boxes().empty());
    ASSERT_EQ(grid.RowCount(), kRecords + 1);
    for (int row = 1; row <= kRecords; ++row) {
        // After a fresh load no old record may be left, and the rows are sorted again, so row 1 is
        // "Н00001".
        ASSERT_EQ(grid.Cell(0, row), Cp(Surname("Н", row))) << row;
    }
}

} // namespace
