#include "admin/AdminFrmUnt.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/reliability/TreeSnapshot.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Typing.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;
using testkit::Person;
using testkit::TreeWriter;

namespace {

// A normal group beside whatever a case adds, and an "outside" that no window may ever change.
struct Tree {
    explicit Tree(const fs::path& app) : writer(app), app(app) {
        writer.Results("5А", "Физика", "12.05.2004", {Person("Петров"), Person("Абрамов")});
        writer.Reference("5А.gro");
        TreeWriter::WriteBytes(outside / "Чужой" / "Физика" / "01.01.2001.res",
                               TreeWriter::Concat({Person("Чужаков")}));
        TreeWriter::WriteBytes(outside / "alone.res", TreeWriter::Concat({Person("Одинцов")}));
    }
    ~Tree() {
        for (auto where = mounts.rbegin(); where != mounts.rend(); ++where) {
            ::umount2(where->c_str(), MNT_DETACH);
        }
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // A group that holds one test of one person, "Физика" on date "d".
    void UsableGroup(const std::string& disk) const { writer.Results(disk, "Физика", "d", {Person("Иванов")}); }
    fs::path Dates() const { return results / "5А" / "Физика"; }

    TreeWriter writer;
    fs::path app;
    fs::path results = writer.ResultsDir();
    fs::path reference = writer.ReferenceDir();
    fs::path outside = app / "outside";
    mutable std::vector<fs::path> mounts; // undone before the tree is removed
};

// Where the user goes: the list entered (report window), the date picked, or the delete button pressed
// (administration window).
// The typed steps type the group's name key by key instead of picking it.
enum class Step {
    ReportGroups,
    AdminResultsList,
    Subjects,
    TypedSubjects,
    Load,
    DeleteResults,
    TypedDeleteResults,
    DeleteReference,
    TypedDeleteReference
};

// What the user must see. In every case there is no other message, and nothing on disk changes but `gone`.
enum class Reaction {
    Listed,  // the list entered shows exactly `listed` (nothing: an empty list), silently
    Warning, // "Ошибка открытия файла.", the table back to its header and one empty row
    Rows,    // the table shows `rows` rows, silently
    Deleted, // the name leaves the list, its text is emptied, and `gone` is gone from disk
    Silent,  // the press does nothing at all: the name stays listed and picked
};

struct Expect {
    Reaction reaction;
    QStringList listed = {};
    int rows = 0;
    std::string gone = {}; // relative to the application directory
};

Expect Listed(QStringList items = {}) {
    return {Reaction::Listed, std::move(items)};
}
Expect Warning() {
    return {Reaction::Warning};
}
Expect Rows(int rows) {
    return {Reaction::Rows, {}, rows};
}
Expect Deleted(std::string gone) {
    return {Reaction::Deleted, {}, 0, std::move(gone)};
}
Expect Silent() {
    return {Reaction::Silent};
}

using Build = std::function<void(const Tree&)>;

struct HostileCase {
    const char* name;
    Build build;
    Step step;
    QString group; // as the list shows it; the subject is "Физика"
    QString date;
    Expect expect;
    Build meanwhile = {}; // another program, just before the last step
    std::function<void(const TextGridModel&)> table = {};
    QString subject = "Физика";
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// Builders of the odd entries; paths are relative to the application directory.
Build Groups(std::vector<std::string> disk) {
    return [disk](const Tree& t) {
        for (const auto& name : disk) {
            t.UsableGroup(name);
        }
    };
}
Build Group(std::string disk) {
    return Groups({std::move(disk)});
}
Build Reference(std::string file) {
    return [file](const Tree& t) { t.writer.Reference(file); };
}
Build ResultFile(std::string file, std::vector<std::byte> bytes) {
    return [file, bytes](const Tree& t) { TreeWriter::WriteBytes(t.Dates() / file, bytes); };
}
// One test of one person: group, subject and date as they lie on disk.
Build Test(std::string group, std::string subject, std::string date) {
    return [=](const Tree& t) { t.writer.Results(group, subject, date, {Person("Иванов")}); };
}
Build Directory(std::string dir) {
    return [dir](const Tree& t) { fs::create_directories(t.app / dir); };
}
Build Fifo(std::string file) {
    return [file](const Tree& t) { ASSERT_EQ(::mkfifo((t.app / file).c_str(), 0600), 0); };
}
// A character device that reads as endless zeros, where the file system lets us make one.
Build ZeroDevice(std::string file) {
    return [file](const Tree& t) {
        if (::mknod((t.app / file).c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
            GTEST_SKIP() << "no device nodes here: " << std::strerror(errno);
        }
    };
}
// A link whose target is written as given: relative to the link's directory, or absolute.
Build Link(std::string where, std::string target) {
    return [where, target](const Tree& t) { fs::create_symlink(target, t.app / where); };
}
Build LinkOutside(std::string where, std::string inside) {
    return [where, inside](const Tree& t) { fs::create_symlink(t.outside / inside, t.app / where); };
}
// A part of the outside bind-mounted into the tree: the same file system, the same device number.
Build BindMount(std::string from, std::string where) {
    return [from, where](const Tree& t) {
        fs::create_directories(t.app / where);
        if (::mount((t.outside / from).c_str(), (t.app / where).c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind-mount here (root and a mount namespace of one's own are needed): "
                         << std::strerror(errno);
        }
        t.mounts.push_back(t.app / where);
    };
}
// Write permission for no one.
Build ReadOnly(std::string entry) {
    return [entry](const Tree& t) {
        using P = fs::perms;
        fs::permissions(t.app / entry,
                        fs::status(t.app / entry).permissions() & ~(P::owner_write | P::group_write | P::others_write));
    };
}
Build All(std::vector<Build> builds) {
    return [builds](const Tree& t) {
        for (const auto& build : builds) {
            build(t);
        }
    };
}
Build ResultsAreAFile() {
    return [](const Tree& t) {
        fs::remove_all(t.results);
        TreeWriter::WriteBytes(t.results, TreeWriter::Concat({Person("Файлов")}));
    };
}
// Another program moves the results directory away and puts a plain file in its place.
Build ResultsBecomeAFile() {
    return [](const Tree& t) {
        fs::rename(t.results, t.app / "moved away");
        TreeWriter::WriteBytes(t.results, TreeWriter::Concat({Person("Файлов")}));
    };
}

const QString kUnmappable(QChar(0xFFFD));
const std::string kDates = "Результаты/5А/Физика/";

std::string Name255() {
    std::string name;
    for (int i = 0; i < 127; ++i) {
        name += "я";
    }
    return name + "x";
}
const std::string kName255 = Name255();
const std::string kDate255 = kName255.substr(4); // with ".res", 255 bytes

std::vector<std::byte> OneRecord() {
    return TreeWriter::Concat({Person("Иванов")});
}

std::vector<std::byte> OddRecords() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto bytes = TreeWriter::Concat(
        {Person("A", "", "", kNaN), Person("B", "", "", kInf), Person("C", "", "", -kInf), Person("D", "", "", 1e308)});
    auto overlong = testkit::EncodeResultRec(
        TResultRec{-1e308, std::string(30, 'S'), std::string(30, 'F'), std::string(37, 'P'), 1, 2, 3});
    for (const std::size_t field : {result_layout::kSurname, result_layout::kFirstName, result_layout::kPatronymic}) {
        testkit::SetLengthByte(overlong, field, 255);
    }
    bytes.insert(bytes.end(), overlong.begin(), overlong.end());
    return bytes;
}

void EmptyTimesAndStringsCutToTheirSlots(const TextGridModel& grid) {
    for (int row = 1; row < grid.RowCount(); ++row) {
        EXPECT_EQ(grid.Cell(3, row), "") << row;
    }
    EXPECT_EQ(grid.Cell(0, 5), std::string(30, 'S'));
    EXPECT_EQ(grid.Cell(1, 5), std::string(30, 'F'));
    EXPECT_EQ(grid.Cell(2, 5), std::string(37, 'P'));
    EXPECT_EQ(grid.Cell(6, 5), "3");
}

// Names copied from a Mac lie on disk decomposed: "й" as "и" and a combining breve, "ё" as "е" and a
// diaeresis.
const std::string kDecomposed11J = "11И\u0306";
const std::string kDecomposedJ = "И\u0306";

// clang-format off
const HostileCase kCases[] = {
    // Names that are one name on disk, however odd, work like any other.
    {"BackslashInAName", Group("a\\b"), Step::Load, "a\\b", "d", Rows(1)},
    {"WildcardsInAName", Group("a*b?c"), Step::Load, "a*b?c", "d", Rows(1)},
    {"NewlineInAName", Group("a\nb"), Step::Load, "a\nb", "d", Rows(1)},
    {"GroupNameOf255Bytes", Group(kName255), Step::Load, QString::fromStdString(kName255), "d", Rows(1)},
    {"DateNameOf255Bytes", ResultFile(kDate255 + ".res", OneRecord()), Step::Load, "5А",
     QString::fromStdString(kDate255), Rows(1)},
    {"DeletingAGroupNamedLikeAPatternRemovesThatGroupOnly", Groups({"a*b?\nc", "aXbY\nc", "a"}),
     Step::DeleteResults, "a*b?\nc", "", Deleted("Результаты/a*b?\nc")},
    {"DeletingAGroupNameOf255Bytes", Group(kName255), Step::DeleteResults, QString::fromStdString(kName255), "",
     Deleted("Результаты/" + kName255)},
    {"WildcardsAndNewlineInAReferenceName", Reference("a*?\nb.gro"), Step::DeleteReference, "a*?\nb", "",
     Deleted("Справочник/a*?\nb.gro")},

    // Names the listing shortens to "." or "": never the results directory itself.
    {"LeadingDotsListedAsDot", Group("..5А"), Step::Subjects, ".", "", Listed()},
    {"HiddenNameListedAsEmpty", Group(".hidden"), Step::Subjects, "", "", Listed()},

    // Bytes that are not UTF-8 and characters Windows-1251 lacks: the name reaches no entry at all.
    {"BytesThatAreNotUtf8", Group("a\xFF" "b"), Step::Subjects, "a" + kUnmappable + "b", "", Listed()},
    {"CharactersTheCodePageLacks", Group("中文"), Step::Subjects, kUnmappable + kUnmappable, "", Listed()},
    {"ByteOrderMarkBeforeAnotherGroupsName", Group("\xEF\xBB\xBF" "5А"), Step::Subjects, kUnmappable + "5А", "",
     Listed()},
    {"DeletingANameThatIsNotUtf8", Group("a\xFF" "b"), Step::DeleteResults, "a" + kUnmappable + "b", "", Silent()},
    {"DeletingOneOfTwoNamesShownAlike", Groups({"a\xFF" "b", "a\xEF\xBF\xBD" "b"}), Step::DeleteResults,
     "a" + kUnmappable + "b", "", Silent()},
    {"DeletingAByteOrderMarkGroupLeavesTheGroupItResembles", Group("\xEF\xBB\xBF" "5А"), Step::DeleteResults,
     kUnmappable + "5А", "", Silent()},
    {"DeletingAReferenceTheCodePageCannotName", Reference("中.gro"), Step::DeleteReference, kUnmappable, "",
     Silent()},

    // Result files that are none, or odd ones.
    {"ResultFileIsADirectory", Directory(kDates + "dir.res"), Step::Load, "5А", "dir", Warning()},
    {"ResultFileIsAFifoWithoutWriter", Fifo(kDates + "fifo.res"), Step::Load, "5А", "fifo", Warning()},
    {"ResultFileIsAnEndlessDevice", ZeroDevice(kDates + "device.res"), Step::Load, "5А", "device", Warning()},
    {"ResultFileLinksToAnEndlessDevice", Link(kDates + "device.res", "/dev/zero"), Step::Load, "5А", "device",
     Warning()},
    {"ResultFileIsADanglingLink", Link(kDates + "dangling.res", "nowhere.res"), Step::Load, "5А", "dangling",
     Warning()},
    {"ResultFileIsALinkLoop", Link(kDates + "loop.res", "loop.res"), Step::Load, "5А", "loop", Warning()},
    {"ResultFileLinkedFromOutsideIsOnlyRead", LinkOutside(kDates + "linked.res", "alone.res"), Step::Load, "5А",
     "linked", Rows(1)},
    {"LengthBytesOf255AndTimesNoDateHas", ResultFile("odd.res", OddRecords()), Step::Load, "5А", "odd", Rows(5), {},
     EmptyTimesAndStringsCutToTheirSlots},

    // Links: listed like any entry, read through, removed as links and never followed.
    {"LinksAreListedLikeGroups",
     All({LinkOutside("Результаты/Чужой", "Чужой"), Link("Результаты/loop", "loop"),
          Link("Результаты/nowhere", "nowhere")}),
     Step::ReportGroups, "", "", Listed({"5А", "Чужой", "loop", "nowhere"})},
    {"GroupLinkedToOutsideIsReadThrough", LinkOutside("Результаты/Чужой", "Чужой"), Step::Subjects, "Чужой", "",
     Listed({"Физика"})},
    {"DeletingAGroupLinkedToOutsideRemovesTheLinkOnly", LinkOutside("Результаты/Чужой", "Чужой"),
     Step::DeleteResults, "Чужой", "", Deleted("Результаты/Чужой")},
    {"GroupLinkLoopListsNothing", Link("Результаты/loop", "loop"), Step::Subjects, "loop", "", Listed()},
    {"DeletingAGroupLinkLoopFails", Link("Результаты/loop", "loop"), Step::DeleteResults, "loop", "", Silent()},
    {"DeletingADanglingGroupLinkFails", Link("Результаты/nowhere", "nowhere"), Step::DeleteResults, "nowhere", "",
     Silent()},
    {"DeletingAGroupWithLinksToOutsideAndLoopsInside",
     All({LinkOutside("Результаты/5А/Внешний", "Чужой"), LinkOutside(kDates + "linked.res", "alone.res"),
          Link(kDates + "up", ".."), Link(kDates + "loop", "loop")}),
     Step::DeleteResults, "5А", "", Deleted("Результаты/5А")},
    {"DeletingAReferenceLinkedToAFileOutsideRemovesTheLinkOnly", LinkOutside("Справочник/Чужой.gro", "alone.res"),
     Step::DeleteReference, "Чужой", "", Deleted("Справочник/Чужой.gro")},

    // Mount points lead out of the tree and cannot be removed; read-only entries are kept, whoever asks,
    // and read like any other.
    {"DeletingAGroupThatIsAMountPointDoesNothing", BindMount("Чужой", "Результаты/7В"), Step::DeleteResults, "7В", "",
     Silent()},
    {"DeletingAGroupStopsAtAMountPointInside", BindMount("Чужой", "Результаты/5А/Архив"), Step::DeleteResults, "5А",
     "", Silent()},
    {"DeletingAGroupStopsAtAReadOnlyResultFile", ReadOnly(kDates + "12.05.2004.res"), Step::DeleteResults, "5А", "",
     Silent()},
    {"DeletingAReadOnlyGroupDoesNothing", ReadOnly("Результаты/5А"), Step::DeleteResults, "5А", "", Silent()},
    {"DeletingAReadOnlyReferenceFileDoesNothing", ReadOnly("Справочник/5А.gro"), Step::DeleteReference, "5А", "",
     Silent()},
    {"AReadOnlyResultFileLoads", ReadOnly(kDates + "12.05.2004.res"), Step::Load, "5А", "12.05.2004", Rows(2)},

    // Decomposed names show composed, and the shown or typed text reaches them; spelt both ways in one
    // directory, the text reaches neither.
    {"DecomposedGroupAndSubjectLoad", Test(kDecomposed11J, "Русскии\u0306 язык", "d"), Step::Load, "11Й", "d",
     Rows(1), {}, {}, "Русский язык"},
    {"DecomposedDateLoads", ResultFile("е\u0308.res", OneRecord()), Step::Load, "5А", "ё", Rows(1)},
    {"DecomposedGroupListsItsSubjects", Group(kDecomposed11J), Step::Subjects, "11Й", "", Listed({"Физика"})},
    {"DecomposedGroupTypedListsItsSubjects", Group(kDecomposedJ), Step::TypedSubjects, "Й", "", Listed({"Физика"})},
    {"DecomposedGroupIsDeleted", Group(kDecomposed11J), Step::DeleteResults, "11Й", "",
     Deleted("Результаты/" + kDecomposed11J)},
    {"DecomposedGroupTypedIsDeleted", Group(kDecomposedJ), Step::TypedDeleteResults, "Й", "",
     Deleted("Результаты/" + kDecomposedJ)},
    {"DecomposedReferenceIsDeleted", Reference(kDecomposed11J + ".gro"), Step::DeleteReference, "11Й", "",
     Deleted("Справочник/" + kDecomposed11J + ".gro")},
    {"DecomposedReferenceTypedIsDeleted", Reference(kDecomposedJ + ".gro"), Step::TypedDeleteReference, "Й", "",
     Deleted("Справочник/" + kDecomposedJ + ".gro")},
    {"GroupSpeltBothWaysListsNoSubjects", Groups({kDecomposed11J, "11Й"}), Step::Subjects, "11Й", "", Listed()},
    {"DateSpeltBothWaysCannotBeOpened",
     All({ResultFile("е\u0308.res", OneRecord()), ResultFile("ё.res", OneRecord())}), Step::Load, "5А", "ё",
     Warning()},
    {"DeletingAGroupSpeltBothWaysDoesNothing", Groups({kDecomposedJ, "Й"}), Step::TypedDeleteResults, "Й", "",
     Silent()},
    {"DeletingAReferenceSpeltBothWaysDoesNothing", All({Reference(kDecomposed11J + ".gro"), Reference("11Й.gro")}),
     Step::DeleteReference, "11Й", "", Silent()},

    // The results directory is no directory, from the start or since the window listed it.
    {"ResultsDirectoryIsAFile", ResultsAreAFile(), Step::ReportGroups, "", "", Listed()},
    {"ResultsDirectoryIsALinkLoop", All({[](const Tree& t) { fs::remove_all(t.results); },
                                         Link("Результаты", "Результаты")}),
     Step::AdminResultsList, "", "", Listed()},
    {"ResultsBecomeAFileBeforeTheSubjectsAreListed", {}, Step::Subjects, "5А", "", Listed(), ResultsBecomeAFile()},
    {"ResultsBecomeAFileBeforeTheDateIsPicked", {}, Step::Load, "5А", "12.05.2004", Warning(), ResultsBecomeAFile()},
    {"ResultsBecomeAFileBeforeTheGroupIsDeleted", {}, Step::DeleteResults, "5А", "", Silent(), ResultsBecomeAFile()},
};
// clang-format on

class HostileTree : public ::testing::TestWithParam<HostileCase> {
protected:
    void Run(const HostileCase& c) {
        if (c.build) {
            c.build(tree);
        }
        if (IsSkipped()) {
            return;
        }
        before = TreeSnapshot(tmp.Path());
        ModalWatcher watcher;
        switch (c.step) {
        case Step::ReportGroups:
            ShowAndActivate(report);
            CheckListed(c, report.GroupCB);
            break;
        case Step::AdminResultsList:
            admin.FillLists();
            ShowAndActivate(admin);
            CheckListed(c, admin.GroupCB2);
            break;
        case Step::Subjects:
        case Step::TypedSubjects:
            ShowAndActivate(report);
            ClickInto(report.GroupCB);
            Choose(report.GroupCB, c.group, c.step == Step::TypedSubjects);
            Meanwhile(c);
            ClickInto(report.SubjCB);
            CheckListed(c, report.SubjCB);
            break;
        case Step::Load:
            ShowAndActivate(report);
            ClickInto(report.GroupCB);
            PickItem(report.GroupCB, c.group);
            ClickInto(report.SubjCB);
            PickItem(report.SubjCB, c.subject);
            ClickInto(report.DateCB);
            Meanwhile(c);
            PickItem(report.DateCB, c.date);
            CheckTable(c, watcher);
            break;
        case Step::DeleteResults:
        case Step::TypedDeleteResults:
            Delete(c, admin.GroupCB2, admin.Del2Btn);
            break;
        case Step::DeleteReference:
        case Step::TypedDeleteReference:
            Delete(c, admin.GroupCB, admin.Del1Btn);
            break;
        }
        if (c.expect.reaction != Reaction::Warning) {
            EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Boxes().front().text.toStdString();
        }
        EXPECT_EQ(TreeSnapshot(tmp.Path()), c.expect.gone.empty() ? before : WithoutEntry(before, c.expect.gone));
    }

private:
    static void Choose(DropDownList* list, const QString& text, bool typed) {
        if (typed) {
            ClickInto(list);
            TypeText(list, text);
            EXPECT_EQ(list->currentText(), text);
        } else {
            PickItem(list, text);
        }
    }

    void Meanwhile(const HostileCase& c) {
        if (c.meanwhile) {
            c.meanwhile(tree);
            before = TreeSnapshot(tmp.Path());
        }
    }

    void CheckListed(const HostileCase& c, DropDownList* list) {
        ASSERT_EQ(c.expect.reaction, Reaction::Listed);
        EXPECT_EQ(Items(list), c.expect.listed);
    }

    void CheckTable(const HostileCase& c, const ModalWatcher& watcher) {
        const TextGridModel& grid = report.Grid();
        if (c.expect.reaction == Reaction::Warning) {
            ASSERT_EQ(watcher.Boxes().size(), 1u);
            EXPECT_EQ(watcher.Boxes()[0].text, "Ошибка открытия файла.");
            EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Warning);
            EXPECT_EQ(grid.RowCount(), 2);
            EXPECT_EQ(grid.Cell(0, 1), "");
            return;
        }
        ASSERT_EQ(c.expect.reaction, Reaction::Rows);
        EXPECT_EQ(grid.RowCount(), c.expect.rows + 1);
        if (c.table) {
            c.table(grid);
        }
    }

    void Delete(const HostileCase& c, DropDownList* list, BitBtn* button) {
        admin.FillLists();
        ShowAndActivate(admin);
        Meanwhile(c);
        const QStringList items = Items(list);
        Choose(list, c.group, c.step == Step::TypedDeleteResults || c.step == Step::TypedDeleteReference);
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.expect.reaction == Reaction::Deleted) {
            QStringList left = items;
            left.removeOne(c.group);
            EXPECT_EQ(Items(list), left);
            EXPECT_EQ(list->currentText(), "");
        } else {
            ASSERT_EQ(c.expect.reaction, Reaction::Silent);
            EXPECT_EQ(Items(list), items);
            EXPECT_EQ(list->currentText(), c.group);
        }
    }

    testkit::TempDir tmp;
    Tree tree{tmp.Path()};
    TReportForm report{DataDirs::At(tmp.Path())};
    TAdminForm admin{DataDirs::At(tmp.Path())};
    std::vector<std::string> before;
};

TEST_P(HostileTree, MeetsItsReactionAndChangesNothingElse) {
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileTree, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
