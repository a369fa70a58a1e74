#include "admin/AdminFrmUnt.h"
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
#include <sys/mount.h>
#include <thread>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;
using testkit::TreeWriter;

namespace {

constexpr auto kClientAttributeTime = std::chrono::milliseconds(1100);

// A tree with the odd names a school's tree has: Cyrillic, hidden entries, dots that the listings cut.
void WriteSchoolTree(const TreeWriter& tree) {
    tree.Results("5А", "Физика", "12.05.2004",
                 {Person("Пахомов"), Person("Абрамов"), Person("Ёлкин"), Person("Сидоров")});
    tree.Results("5А", "Физика", "19.05.2004", {Person("Сидоров")});
    tree.Results("5А", "Физика", ".скрытая", {Person("Скрытов")});
    tree.Results("5А", "Химия", "01.09.2004", {Person("Химиков")});
    tree.Results("10.А", "Физика", "12.05.2004", {Person("Десятов")});
    tree.Results(".служебная", "Физика", "12.05.2004", {Person("Служебный")});
    tree.Results("Ёжики", "Литература", "01.10.2004", {Person("Ежов")});
    tree.Reference("5А.gro");
    tree.Reference("10.А.gro");
    tree.Reference(".gro");
    tree.Reference("Ёжики.gro.bak");
    tree.Reference("readme.txt");
}

std::vector<std::string> Surnames(const TextGridModel& grid) {
    std::vector<std::string> surnames;
    for (int row = 1; row < grid.RowCount(); ++row) {
        surnames.emplace_back(grid.Cell(0, row));
    }
    return surnames;
}

std::vector<std::string> CpAll(const std::vector<std::string>& utf8) {
    std::vector<std::string> cp;
    for (const auto& s : utf8) {
        cp.push_back(Cp(s));
    }
    return cp;
}

class ShareJob : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        if (IsSkipped() || HasFailure()) {
            return;
        }
        WriteSchoolTree(ServerTree());
    }

    std::vector<std::string> ServerSnapshot() const { return TreeSnapshot(share->ServerDir()); }
};

// Every listing the windows make, through the share as from a local disk holding the same tree.
TEST_F(ShareJob, WindowsListTheShareAsALocalDisk) {
    MountShare();
    const testkit::TempDir local;
    WriteSchoolTree(TreeWriter(local.Path()));

    struct Listings {
        QStringList groups, subjects, dates, adminGroups, references;
    };
    const auto listingsOf = [](const DataDirs& dirs) {
        Listings seen;
        TReportForm report(dirs);
        ShowAndActivate(report);
        seen.groups = Items(report.GroupCB);
        ClickInto(report.GroupCB);
        PickItem(report.GroupCB, "5А");
        ClickInto(report.SubjCB);
        seen.subjects = Items(report.SubjCB);
        PickItem(report.SubjCB, "Физика");
        ClickInto(report.DateCB);
        seen.dates = Items(report.DateCB);
        report.close();
        TAdminForm admin(dirs);
        admin.FillLists();
        ShowAndActivate(admin);
        seen.adminGroups = Items(admin.GroupCB2);
        seen.references = Items(admin.GroupCB);
        return seen;
    };
    const ModalWatcher watcher;
    const Listings shared = [&] {
        const HangGuard guard(*share);
        return listingsOf(Dirs());
    }();
    const Listings onDisk = listingsOf(DataDirs::At(local.Path()));
    EXPECT_TRUE(watcher.Boxes().empty());

    EXPECT_EQ(shared.groups, onDisk.groups);
    EXPECT_EQ(shared.subjects, onDisk.subjects);
    EXPECT_EQ(shared.dates, onDisk.dates);
    EXPECT_EQ(shared.adminGroups, onDisk.adminGroups);
    EXPECT_EQ(shared.references, onDisk.references);
    // What that is: hidden entries listed, every name cut at its last dot, only ".gro" files as references.
    EXPECT_EQ(QSet<QString>(shared.groups.begin(), shared.groups.end()), QSet<QString>({"5А", "10", "", "Ёжики"}));
    EXPECT_EQ(QSet<QString>(shared.dates.begin(), shared.dates.end()),
              QSet<QString>({"12.05.2004", "19.05.2004", ".скрытая"}));
    EXPECT_EQ(QSet<QString>(shared.references.begin(), shared.references.end()), QSet<QString>({"5А", "10.А", ""}));
}

TEST_F(ShareJob, LoadsATableSortedBySurname) {
    MountShare();
    TReportForm report(Dirs());
    const ModalWatcher watcher;
    {
        const HangGuard guard(*share);
        ShowAndActivate(report);
        ChooseTest(report, "5А", "Физика", "12.05.2004");
        EXPECT_FALSE(guard.Fired());
    }
    EXPECT_TRUE(watcher.Boxes().empty());
    // By the Windows-1251 bytes of the surname: "Ё" before "А".
    EXPECT_EQ(Surnames(report.Grid()), CpAll({"Ёлкин", "Абрамов", "Пахомов", "Сидоров"}));
    EXPECT_EQ(report.Grid().Cell(1, 1), Cp("Иван"));
}

TEST_F(ShareJob, PartialFileShowsItsWholeRecordsAndTheError) {
    auto bytes = TreeWriter::Concat({Person("Петров"), Person("Абрамов")});
    bytes.resize(bytes.size() + 50, std::byte{'x'});
    TreeWriter::WriteBytes(share->ServerDir() / "Результаты/5А/Физика/26.05.2004.res", bytes);
    MountShare();
    TReportForm report(Dirs());
    const ModalWatcher watcher;
    {
        const HangGuard guard(*share);
        ShowAndActivate(report);
        ChooseTest(report, "5А", "Физика", "26.05.2004");
    }
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, "Read beyond end of file.");
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    // The rows read stay, in file order: the sort never came.
    EXPECT_EQ(Surnames(report.Grid()), CpAll({"Петров", "Абрамов"}));
}

// The testing software on the server appends while the window reads: the records written meanwhile are
// shown too.
TEST_F(ShareJob, RecordsAppendedOnTheServerWhileReadAreShown) {
    constexpr int kWritten = 3000;
    constexpr int kAppended = 700;
    const fs::path file = share->ServerDir() / "Результаты/5А/Физика/26.05.2004.res";
    TreeWriter::WriteBytes(file, TreeWriter::Concat(std::vector(kWritten, Person("Первый"))));
    MountShare();
    TReportForm report(Dirs());
    const ModalWatcher watcher;
    readhook::After(readhook::Call::Read, share->MountedDir(), 1, [&] {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        const auto more = TreeWriter::Concat(std::vector(kAppended, Person("Дописанный")));
        out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
        out.close();
        // The client takes a file's new length from the server once what it knows of the file is a second
        // old; the testing software writes a record every few seconds at most.
        std::this_thread::sleep_for(kClientAttributeTime);
    });
    {
        const HangGuard guard(*share);
        ShowAndActivate(report);
        ChooseTest(report, "5А", "Физика", "26.05.2004");
    }
    ASSERT_TRUE(readhook::Fired());
    EXPECT_TRUE(watcher.Boxes().empty());
    const auto surnames = Surnames(report.Grid());
    ASSERT_EQ(surnames.size(), std::size_t{kWritten + kAppended});
    EXPECT_EQ(surnames.front(), Cp("Дописанный"));
    EXPECT_EQ(surnames.back(), Cp("Первый"));
}

struct DeletionCase {
    const char* name;
    bool reference;   // the reference file, or the whole group
    QString group;    // as listed
    std::string gone; // what leaves the server, relative to the share; nothing: the press is refused
    std::vector<std::string> dosReadOnly = {};
    std::function<void(const TreeWriter&)> extra = {};
    std::string mountInside = {}; // a directory of the share where the desktop mounts another file system
};

// Three tests of group "7Б".
void GroupOfThree(const TreeWriter& tree) {
    for (const char* date : {"01", "02", "03"}) {
        tree.Results("7Б", "Физика", date, {Person("Иванов")});
    }
}

// The same with a directory between the first and the second test, for a mount point.
void GroupOfThreeAndADirectory(const TreeWriter& tree) {
    GroupOfThree(tree);
    fs::create_directories(tree.Subject("7Б", "Физика") / "01.usb");
}

// A small file system mounted on the desktop inside the mounted share, holding a file of its own.
class MountInside {
public:
    explicit MountInside(const fs::path& where) : where_(where) {
        if (::mount("vedator-test", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            ADD_FAILURE() << "cannot mount a tmpfs at " << where << ": " << std::strerror(errno);
            return;
        }
        mounted_ = true;
        std::ofstream(where / "чужой.txt") << "не трогать";
    }
    ~MountInside() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    MountInside(const MountInside&) = delete;
    MountInside& operator=(const MountInside&) = delete;

    bool Untouched() const {
        std::ifstream in(where_ / "чужой.txt");
        std::string text;
        std::getline(in, text);
        return text == "не трогать";
    }

private:
    fs::path where_;
    bool mounted_ = false;
};

void PrintTo(const DeletionCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const DeletionCase kDeletions[] = {
    {"ReferenceFile", true, "5А", "Справочник/5А.gro"},
    {"ReferenceFileWithADotInItsName", true, "10.А", "Справочник/10.А.gro"},
    {"WholeGroup", false, "5А", "Результаты/5А"},
    {"CyrillicGroup", false, "Ёжики", "Результаты/Ёжики"},
    // The client lets a file with the DOS read-only attribute go: our own rule stops at it, after the
    // entries before it in name order are gone.
    {"GroupStoppedByADosReadOnlyFile", false, "7Б", "Результаты/7Б/Физика/01.res",
     {"Результаты/7Б/Физика/02.res"}, GroupOfThree},
    // Another file system mounted inside the share is never entered, and stops the deletion.
    {"GroupStoppedByAMountInside", false, "7Б", "Результаты/7Б/Физика/01.res", {}, GroupOfThreeAndADirectory,
     "Результаты/7Б/Физика/01.usb"},
};
// clang-format on

class ShareDeletion : public ShareJob, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(ShareDeletion, RemovesExactlyWhatItMayOnTheServer) {
    const DeletionCase& c = GetParam();
    if (c.extra) {
        c.extra(ServerTree());
    }
    for (const auto& file : c.dosReadOnly) {
        share->SetDosReadOnly(file);
    }
    MountShare();
    for (const auto& file : c.dosReadOnly) {
        struct stat info {};
        ASSERT_EQ(::stat((share->MountedDir() / file).c_str(), &info), 0);
        ASSERT_EQ(info.st_mode & 0777, 0444u) << "the client shows the attribute as a mode";
    }
    std::optional<MountInside> mountInside;
    if (!c.mountInside.empty()) {
        mountInside.emplace(share->MountedDir() / c.mountInside);
        ASSERT_FALSE(HasFailure());
    }
    const auto before = ServerSnapshot();
    TAdminForm admin(Dirs());
    DropDownList* list = c.reference ? admin.GroupCB : admin.GroupCB2;
    BitBtn* button = c.reference ? admin.Del1Btn : admin.Del2Btn;
    const ModalWatcher watcher;
    QStringList listed;
    {
        const HangGuard guard(*share);
        admin.FillLists();
        ShowAndActivate(admin);
        listed = Items(list);
        PickItem(list, c.group);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(guard.Fired());
    }
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_EQ(ServerSnapshot(), WithoutEntry(before, c.gone));
    if (mountInside) {
        EXPECT_TRUE(mountInside->Untouched());
    }
    if (c.dosReadOnly.empty() && c.mountInside.empty()) {
        listed.removeOne(c.group);
        EXPECT_EQ(Items(list), listed);
        EXPECT_EQ(list->currentText(), "");
    } else {
        EXPECT_EQ(Items(list), listed);
        EXPECT_EQ(list->currentText(), c.group);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShareDeletion, ::testing::ValuesIn(kDeletions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
