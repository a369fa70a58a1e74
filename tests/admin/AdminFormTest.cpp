/*
 * Drives the real administration window with simulated clicks and keys over a temporary data tree,
 * and compares the disk, the two drop-down lists and their texts before and after. The fixture
 * writes the tree, fills the lists, shows the window and records a listing in `before`, which the
 * deletion tests subtract from to get the expected disk. Parameterized suites reuse that fixture
 * for deletions, refusals and odd names, so a test that changes the tree itself must take `before`
 * again where the change would show in the listing. The remaining tests cover closing, placement,
 * layout and tab order.
 */
#include "admin/AdminFrmUnt.h"

#include "data/DataDirs.h"
#include "testkit/Fixture.h"
#include "tests/admin/TreeListing.h"
#include "tests/support/FormDriver.h"
#include "tests/support/Typing.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::TreeWriter;

namespace {

// Reference means the .gro files listed in GroupCB and deleted by Del1Btn; Results means the
// entries of the results directory listed in GroupCB2 and deleted by Del2Btn. A group may exist on
// either side without the other.
enum class Side { Reference, Results };

// Both sides of two groups, the names the listing rule bends, and the real window over them, filled as
// the main window fills it and shown.
class AdminWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const TreeWriter tree(tmp.Path());
        for (const char* group : {"5А", "6В"}) {
            tree.Results(group, "Алгебра", "01.09.2004", {testkit::Person("Иванов")});
            tree.Results(group, "Физика", "02.09.2004", {testkit::Person("Петров"), testkit::Person("Сидоров")});
            tree.Reference(std::string(group) + ".gro");
        }
        // Differs from a listed name only in the case of its extension, so it shows that the match
        // on ".gro" is case-sensitive.
        tree.Reference("5Б.GRO");
        tree.Reference("readme.txt");
        fs::create_directories(tree.ReferenceDir() / "7Г.gro"); // listed, but no file to delete
        tree.Results("..x", "Алгебра", "01.09.2004", {testkit::Person("Иванов")});
        // The results side lists plain files too, with the last dot and what follows it cut off:
        // "...x" appears as "..", and "x.dat" below as "x".
        TreeWriter::WriteBytes(tree.ResultsDir() / "...x", {});
        TreeWriter::WriteBytes(tree.ResultsDir() / "x.dat", {});
        // The form was constructed before the tree was written, so its lists have to be filled
        // here, once everything is on disk.
        form.FillLists();
        ShowAndActivate(form);
        // Taken last, so it holds the complete starting state that later listings are compared
        // with.
        before = TreeListing(tmp.Path());
    }

    DropDownList* List(Side side) const { return side == Side::Reference ? form.GroupCB : form.GroupCB2; }
    BitBtn* DeleteButton(Side side) const { return side == Side::Reference ? form.Del1Btn : form.Del2Btn; }

    testkit::TempDir tmp;
    // Must stay declared after `tmp`: its initializer uses that path, and members are destroyed in
    // reverse order, so the form goes before its directory does.
    TAdminForm form{DataDirs::At(tmp.Path())};
    std::vector<std::string> before;
    const QStringList referenceItems{"5А", "6В", "7Г"};
    // The order is that of the full names on disk, not of the shortened ones: "...x" sorts before
    // "..x", so ".." comes ahead of ".". As paths, these two items would mean the parent of the
    // results directory and the results directory itself, which is why refusing them matters.
    const QStringList resultsItems{"..", ".", "5А", "6В", "x"};
};

TEST_F(AdminWindow, ListsOfferEachSidesGroupsInListingOrderAndAreRefilledEachTime) {
    EXPECT_EQ(Items(form.GroupCB), referenceItems); // "5Б.GRO" and "readme.txt" are no reference files
    EXPECT_EQ(Items(form.GroupCB2), resultsItems);

    PickItem(form.GroupCB, "6В");
    PickItem(form.GroupCB2, "5А");
    // Added while both lists have a picked item, so the next fill has to find a new name and also
    // drop the old picks.
    TreeWriter(tmp.Path()).Reference("4Б.gro");
    form.FillLists();
    EXPECT_EQ(Items(form.GroupCB), QStringList({"4Б", "5А", "6В", "7Г"}));
    EXPECT_EQ(Items(form.GroupCB2), resultsItems);
    // The picked "6В" is still in the list, yet the refill leaves no text: a selection does not
    // survive it.
    EXPECT_EQ(form.GroupCB->currentText(), "");
    EXPECT_EQ(form.GroupCB2->currentText(), "");
}

// Each side deletes only its own part of a group; deleting the other side afterwards leaves nothing.
struct DeleteCase {
    const char* what;
    Side side;
    const char* gone;
    Side otherSide;
    const char* otherGone;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in messages
// instead of the raw bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.what;
}

class AdminDeletes : public AdminWindow, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(AdminDeletes, APickedGroupGoesFromDiskAndListAndTheOtherSideStays) {
    const DeleteCase& c = GetParam();
    // Read before the first press, to prove later that the same group name stays listed on the
    // other side.
    const QStringList otherItems = Items(List(c.otherSide));

    PickItem(List(c.side), "5А");
    // Stops the test if the pick did not take, since the press would then not be aimed at "5А".
    ASSERT_EQ(List(c.side)->currentText(), "5А");
    QTest::mouseClick(DeleteButton(c.side), Qt::LeftButton);
    // The expectations are chained: the second press is checked against this listing less
    // `otherGone`, so anything extra removed by either press shows up.
    const auto afterFirst = Without(before, c.gone);
    EXPECT_EQ(TreeListing(tmp.Path()), afterFirst);
    EXPECT_FALSE(Items(List(c.side)).contains("5А"));
    EXPECT_EQ(List(c.side)->currentText(), "");
    EXPECT_EQ(Items(List(c.otherSide)), otherItems);

    PickItem(List(c.otherSide), "5А");
    QTest::mouseClick(DeleteButton(c.otherSide), Qt::LeftButton);
    EXPECT_EQ(TreeListing(tmp.Path()), Without(afterFirst, c.otherGone));
    EXPECT_FALSE(Items(List(c.otherSide)).contains("5А"));
}

// Both orders run, so neither deletion may depend on the other side of the group still being
// there.
INSTANTIATE_TEST_SUITE_P(BothSides, AdminDeletes,
                         ::testing::Values(DeleteCase{"reference file first", Side::Reference, "Справочник/5А.gro",
                                                      Side::Results, "Результаты/5А"},
                                           DeleteCase{"results tree first", Side::Results, "Результаты/5А",
                                                      Side::Reference, "Справочник/5А.gro"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // `what`, which has spaces here, cannot serve as the name.
                             return info.param.side == Side::Reference ? "ReferenceFirst" : "ResultsFirst";
                         });

// Whatever the text, a press that may not or cannot delete changes neither the disk nor the lists.
struct RefusedCase {
    // Also becomes the test's name, so it must be unique and free of spaces and punctuation.
    const char* what;
    Side side;
    // Says how the text gets into the list: not at all, by picking an item, or by keystrokes. With
    // Nothing, `text` is not used.
    enum { Nothing, Pick, Type } entry;
    const char* text;
    // Expected both before and after the press. The typed cases have "" here, even when a whole
    // listed name such as "5А" is typed: keystrokes alone select nothing.
    const char* textAfter;
    const char* vanished;      // removed behind the window's back before the press
    const char* readOnly = ""; // made read-only for everyone before the press
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.what;
}

class AdminRefuses : public AdminWindow, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AdminRefuses, NothingChanges) {
    const RefusedCase& c = GetParam();
    // The test for an empty string is essential: joining "" to the temporary path names the whole
    // tree, and remove_all would wipe it. The baseline is then retaken so that this removal does
    // not count as the window's doing.
    if (c.vanished[0]) {
        fs::remove_all(tmp.Path() / fs::path(c.vanished));
        before = TreeListing(tmp.Path());
    }
    if (c.readOnly[0]) {
        // Only the write bits go: a directory without its search bit could be listed inside by root alone.
        fs::permissions(tmp.Path() / fs::path(c.readOnly),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    DropDownList* list = List(c.side);
    if (c.entry == RefusedCase::Pick) {
        PickItem(list, QString::fromUtf8(c.text));
    } else if (c.entry == RefusedCase::Type) {
        ClickInto(list);
        TypeText(list, QString::fromUtf8(c.text));
    }
    // Checked ahead of the press to make sure the button is pressed in the state the case
    // describes.
    EXPECT_EQ(list->currentText(), QString::fromUtf8(c.textAfter));
    QTest::mouseClick(DeleteButton(c.side), Qt::LeftButton);
    EXPECT_EQ(TreeListing(tmp.Path()), before);
    // Both lists are compared in full, even when an entry has vanished from disk: a failed
    // deletion does not refill the list, so the missing group stays offered.
    EXPECT_EQ(Items(form.GroupCB), referenceItems);
    EXPECT_EQ(Items(form.GroupCB2), resultsItems);
    EXPECT_EQ(list->currentText(), QString::fromUtf8(c.textAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdminRefuses,
    ::testing::Values(
        RefusedCase{"TypedPartOfAReferenceName", Side::Reference, RefusedCase::Type, "5", "", ""},
        RefusedCase{"TypedPartOfAResultsName", Side::Results, RefusedCase::Type, "5", "", ""},
        RefusedCase{"TypedWholeNameKeyByKey", Side::Reference, RefusedCase::Type, "5А", "", ""},
        RefusedCase{"EmptyReferenceText", Side::Reference, RefusedCase::Nothing, "", "", ""},
        RefusedCase{"EmptyResultsText", Side::Results, RefusedCase::Nothing, "", "", ""},
        RefusedCase{"DotListedFromDotDotX", Side::Results, RefusedCase::Pick, ".", ".", ""},
        RefusedCase{"DotDotListedFromDotDotDotX", Side::Results, RefusedCase::Pick, "..", "..", ""},
        RefusedCase{"PlainFileListedAsAGroup", Side::Results, RefusedCase::Pick, "x", "x", ""},
        RefusedCase{"ReferenceFileGoneMeanwhile", Side::Reference, RefusedCase::Pick, "5А", "5А", "Справочник/5А.gro"},
        RefusedCase{"DirectoryNamedLikeAReferenceFile", Side::Reference, RefusedCase::Pick, "7Г", "7Г", ""},
        RefusedCase{"ResultsTreeGoneMeanwhile", Side::Results, RefusedCase::Pick, "6В", "6В", "Результаты/6В"},
        RefusedCase{"ReadOnlyReferenceFile", Side::Reference, RefusedCase::Pick, "5А", "5А", "", "Справочник/5А.gro"},
        RefusedCase{"ReadOnlyResultsTree", Side::Results, RefusedCase::Pick, "6В", "6В", "", "Результаты/6В"}),
    [](const auto& info) { return std::string(info.param.what); });

// A results tree that can be removed only in part: what came before the read-only file is gone, the rest
// stays, and so do the name and the text.
TEST_F(AdminWindow, ATreeRemovedInPartStaysListed) {
    // With no write bit left, the file counts as read-only even for root, so the outcome does not
    // depend on who runs the test.
    fs::permissions(tmp.Path() / "Результаты/5А/Физика/02.09.2004.res", fs::perms::owner_read);
    PickItem(form.GroupCB2, "5А");
    QTest::mouseClick(form.Del2Btn, Qt::LeftButton);
    // Subjects are removed in name order: "Алгебра" goes with its one file, then the removal stops
    // at the read-only file in "Физика", leaving that directory and the group directory in place.
    EXPECT_EQ(TreeListing(tmp.Path()), Without(before, "Результаты/5А/Алгебра"));
    EXPECT_EQ(Items(form.GroupCB2), resultsItems);
    EXPECT_EQ(form.GroupCB2->currentText(), "5А");
}

// The listed name, never the entry's own, names what is deleted; of two equal items the first goes.
struct ListedNameCase {
    const char* what;
    // A name here may contain a dot; the listing cuts it like any other, so "10.А" is offered as
    // "10".
    std::vector<const char*> directories; // added to the results directory, each holding a result file
    std::vector<const char*> files;       // added to the results directory
    QStringList items;
    const char* pick;
    const char* gone; // relative to the results directory; empty: nothing
    // Equal to `items` when `gone` is empty, since a refused press leaves the list alone.
    QStringList itemsAfter;
};

void PrintTo(const ListedNameCase& c, std::ostream* os) {
    *os << c.what;
}

class AdminListedNames : public AdminWindow, public ::testing::WithParamInterface<ListedNameCase> {};

TEST_P(AdminListedNames, DeleteWhatTheListedNameNames) {
    const ListedNameCase& c = GetParam();
    const TreeWriter tree(tmp.Path());
    for (const char* dir : c.directories) {
        tree.Results(dir, "Физика", "01.09.2004", {testkit::Person("Иванов")});
    }
    for (const char* file : c.files) {
        TreeWriter::WriteBytes(tree.ResultsDir() / file, {});
    }
    // The fixture filled the lists before these entries existed, so they are filled again, and the
    // baseline is retaken with the additions in it.
    form.FillLists();
    before = TreeListing(tmp.Path());
    ASSERT_EQ(Items(form.GroupCB2), c.items);

    PickItem(form.GroupCB2, QString::fromUtf8(c.pick));
    QTest::mouseClick(form.Del2Btn, Qt::LeftButton);
    EXPECT_EQ(TreeListing(tmp.Path()), c.gone[0] ? Without(before, std::string("Результаты/") + c.gone) : before);
    EXPECT_EQ(Items(form.GroupCB2), c.itemsAfter);
    // A successful deletion clears the text; a refused one keeps the pick.
    EXPECT_EQ(form.GroupCB2->currentText(), c.gone[0] ? "" : c.pick);
}

// In the first case "10" names nothing on disk, because the directory is "10.А", so nothing goes.
// In the second, "-" sorts before ".", so directory "x", file "x-y" and file "x.dat" are listed as
// "x", "x-y", "x". Deleting "x" removes the directory and the first item; the "x" left at the end
// stands for "x.dat".
INSTANTIATE_TEST_SUITE_P(Cases, AdminListedNames,
                         ::testing::Values(ListedNameCase{"DirectoryWhoseExtensionTheListingCut",
                                                          {"10.А"},
                                                          {},
                                                          {"..", ".", "10", "5А", "6В", "x"},
                                                          "10",
                                                          "",
                                                          {"..", ".", "10", "5А", "6В", "x"}},
                                           ListedNameCase{"DirectoryBesideAFileOfItsNameWithAnExtension",
                                                          {"x"},
                                                          {"x-y"},
                                                          {"..", ".", "5А", "6В", "x", "x-y", "x"},
                                                          "x",
                                                          "x",
                                                          {"..", ".", "5А", "6В", "x-y", "x"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A dialog closes on Esc by default, so the key is tried from each control that can hold the
// focus: a key the control ignores travels up to the window.
TEST_F(AdminWindow, EscLeavesTheWindowOpenAndTheFramesCloseButtonClosesIt) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{form.GroupCB, form.Del1Btn, form.GroupCB2, form.Del2Btn, form.BitBtn1}) {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << control->objectName().toStdString();
    }
    // With the popup open, Esc only closes the popup.
    QTest::keyClick(form.GroupCB2, Qt::Key_Down, Qt::AltModifier);
    // The popup may appear and vanish with a delay, so both changes are waited for rather than
    // checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.GroupCB2->view()->isVisible(); }));
    QTest::keyClick(form.GroupCB2->view(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.GroupCB2->view()->isVisible(); }));
    // Once the popup is closed, a further Esc goes to the list itself and must still not reach the
    // window as a close.
    QTest::keyClick(form.GroupCB2, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());

    form.close(); // what the frame's close button sends
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdminWindow, CloseButtonEndsTheModalShowing) {
    // The fixture has already shown the window without modality, and a change of modality takes
    // effect only on a window that is hidden and shown again.
    form.hide();
    // A result that stands for the watchdog alone, distinct from the standard accepted and
    // rejected codes 1 and 0.
    constexpr int kStuck = 42;
    // exec() blocks until the window closes, so the click has to be scheduled beforehand; the zero
    // timer fires once the dialog's own event loop runs.
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [&] { QTest::mouseClick(form.BitBtn1, Qt::LeftButton); });
    // If the button fails to end the dialog, this closes it after five seconds, so the test fails
    // instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { form.done(kStuck); });
    press.start(0);
    watchdog.start(5000);
    EXPECT_NE(form.exec(), kStuck);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdminWindow, FirstShownAtItsPlaceWithItsOuterSizeAndLaterWhereItWasLeft) {
    // The frame is added by the window system and may arrive after the window is shown, hence the
    // wait. The size includes that frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() == QRect(200, 107, 544, 375); }))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " " << form.frameGeometry().width() << "x"
        << form.frameGeometry().height();
    EXPECT_EQ(form.windowTitle(), "Администрирование");
    // move() places the frame's corner, not the client area's, so the same point is expected from
    // frameGeometry() after reopening.
    form.move(260, 140);
    form.close();
    ShowAndActivate(form);
    EXPECT_EQ(form.frameGeometry(), QRect(260, 140, 544, 375));
}

// Gives a control's visible text whatever its kind. A drop-down list matches none of the casts and
// yields an empty string, which equals the "" in its table row.
QString Caption(const QWidget* control) {
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

TEST_F(AdminWindow, ControlsSitWhereTheyBelongAndTabGoesThroughThemInOrder) {
    struct Placed {
        QWidget* control;
        QWidget* parent;
        // Relative to the parent, so it means something only together with the parent check:
        // GroupCB at (24, 48) inside GroupBox1 at (40, 32) lies at (64, 80) in the window.
        QRect geometry;
        const char* caption;
    };
    const Placed table[] = {
        {form.GroupBox1, &form, {40, 32, 185, 177}, "Справочник"},
        {form.Label1, form.GroupBox1, {24, 32, 35, 13}, "Группа"},
        {form.GroupCB, form.GroupBox1, {24, 48, 145, 21}, ""},
        {form.Del1Btn, form.GroupBox1, {56, 120, 75, 25}, "Удалить"},
        {form.GroupBox2, &form, {312, 32, 185, 177}, "Отчёт"},
        {form.Label2, form.GroupBox2, {24, 32, 35, 13}, "Группа"},
        {form.GroupCB2, form.GroupBox2, {24, 48, 145, 21}, ""},
        {form.Del2Btn, form.GroupBox2, {56, 120, 75, 25}, "Удалить"},
        {form.BitBtn1, &form, {376, 272, 75, 25}, "Закрыть"},
    };
    for (const auto& p : table) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->parentWidget(), p.parent);
        if (qobject_cast<QLabel*>(p.control) != nullptr) {
            // A label keeps its place and grows to its caption, so no letter is cut off.
            EXPECT_EQ(p.control->pos(), p.geometry.topLeft());
            EXPECT_GE(p.control->width(), p.control->sizeHint().width());
        } else {
            EXPECT_EQ(p.control->geometry(), p.geometry);
        }
        EXPECT_EQ(Caption(p.control), QString::fromUtf8(p.caption));
    }
    for (const DropDownList* list : {form.GroupCB, form.GroupCB2}) {
        // Sorting the shown texts would put "." before ".." and break the order of the names on
        // disk.
        EXPECT_FALSE(list->Sorted());
        EXPECT_EQ(list->maxVisibleItems(), 8);
    }
    EXPECT_EQ(form.Del1Btn->iconSize(), QSize(18, 18));
    EXPECT_EQ(form.BitBtn1->iconSize(), QSize(16, 16));

    // The walk below starts from whatever holds the focus, so the first control has to be
    // confirmed before any Tab is sent.
    EXPECT_EQ(QApplication::focusWidget(), form.GroupCB);
    // Ends with the starting control, which proves that the order is a closed ring of five.
    const QWidget* expected[] = {form.Del1Btn, form.GroupCB2, form.Del2Btn, form.BitBtn1, form.GroupCB};
    for (const QWidget* next : expected) {
        // Each Tab goes to the control that the previous one reached, so one wrong step makes the
        // later checks fail as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

} // namespace
