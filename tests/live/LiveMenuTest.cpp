/*
 * Checks the menu item that opens the live window from the report window's grid menu. The item has
 * to be added before a form is built, so that is done once for the suite; the form then stands on
 * a temporary directory with one filled test and one empty one. The test sets the form's lists,
 * waits for the item to follow them, and presses the shortcut with a handler ready to read and
 * close the modal window.
 */
#include "app/FeatureMenuItems.h"
#include "live/LiveWindow.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultGridMenu.h"
#include "testkit/Fixture.h"
#include "tests/live/LiveSupport.h"
#include "tests/support/FormDriver.h"
#include "tests/support/NextModal.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"
#include <QPushButton>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

class LiveMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AddFeatureMenuItems(); }

    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004", {Person("Петров"), Person("Абрамов")});
        tree.Results("5А", "Физика", "19.05.2004", {});
        ShowAndActivate(form);
    }

    // Finds the item by its shown text, which ends in a single ellipsis character; null when the
    // menu has no such item.
    QAction* Item() {
        for (QAction* action : form.GridMenu().Menu().actions()) {
            if (action->text() == QStringLiteral("Ход тестирования…")) {
                return action;
            }
        }
        return nullptr;
    }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    // Built from the path of `tmp`, so it must stay declared after it.
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

// Enabled while the three lists name a test, an empty one too; Ctrl+Shift+L opens the window on that test
// and the report window stays as it was.
TEST_F(LiveMenu, CtrlShiftLFollowsTheTestTheListsName) {
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    EXPECT_FALSE(item->isEnabled());

    ChooseTest(form, "5А", "Физика", "19.05.2004");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->isEnabled(); }, 2000)) << "an empty test may be followed";
    const QString title = form.windowTitle();
    QString liveTitle;
    // A value no grid gives, so the comparison fails if the window never opens.
    std::vector<std::string> liveRows = {"not shown"};
    // Set before the key press, because the modal window holds up that call until it is closed;
    // the click on its close button lets the test go on.
    OnNextModal<LiveWindow>([&](LiveWindow* window) {
        liveTitle = window->windowTitle();
        liveRows = livetest::Rows(window->Grid());
        window->CloseButton()->click();
    });
    // The date changes after the item became enabled, so the window's title and rows show that the
    // lists are read at the key press.
    PickItem(form.DateCB, "12.05.2004");
    QTest::keyClick(form.sg1, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(liveTitle, QStringLiteral("Ход тестирования: 5А, Физика, 12.05.2004"));
    EXPECT_EQ(liveRows, livetest::SortedRows({Person("Петров"), Person("Абрамов")}));
    EXPECT_EQ(form.windowTitle(), title);
    // The header row and the two people of 12.05.2004.
    EXPECT_EQ(form.Grid().RowCount(), 3);

    Activate(form); // offscreen, a closed window leaves no window active
    ClickInto(form.GroupCB);
    ClickInto(form.sg1); // leaving the group list empties the subject and date lists
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->isEnabled(); }, 2000));
}
