/*
 * Checks menu items that a feature adds to the report window: where they stand, when they are
 * enabled and what their shortcuts run. AddReportMenuItem puts them in a list shared by the whole
 * process, so they stay from one test to the next; the fixture adds its two once and builds a new
 * window for each test. The tests then choose subjects and dates, wait for the rules to be applied
 * again and read the result from the real menu.
 */
#include "report/ReportMenuItems.h"

#include "report/ReportFrmUnt.h"
#include "report/ResultGridMenu.h"
#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/Typing.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

// Two items as a feature adds them: one with a rule of its own, one with the table's.
class AddedMenuItems : public ::testing::Test {
protected:
    // Runs once, before the suite's first window is built. The handlers outlive each fixture
    // object, so they write to static members. The second item gives no rule and follows the
    // table: it is enabled while there are results to show.
    static void SetUpTestSuite() {
        AddReportMenuItem({QStringLiteral("Со своим правилом…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
                           [](TReportForm& form) { chosenIn = &form; },
                           [](const TReportForm& form) { return IsListedText(*form.SubjCB); }});
        AddReportMenuItem({QStringLiteral("По таблице…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
                           [](TReportForm&) { ++tableItemRuns; }});
    }

    // The static members keep their values between tests and are cleared first. One date has a
    // result and the other none, so a test can empty the table without leaving the subject.
    // Shortcuts need an active window.
    void SetUp() override {
        chosenIn = nullptr;
        tableItemRuns = 0;
        tree.Results("5А", "Физика", "12.05.2004", {Person("Петров", "Пётр", "Ильич", 45000.375, 10, 9, 5)});
        tree.Results("5А", "Физика", "19.05.2004", {});
        ShowAndActivate(form);
    }

    QStringList Items() {
        QStringList items;
        for (const QAction* action : form.GridMenu().Menu().actions()) {
            items << action->text() + (action->isEnabled() ? "" : " (disabled)");
        }
        // The window's own three come first.
        return items.mid(3, 2);
    }

    // The rules are taken afresh once the handlers a pick sets off are done.
    void Settle() { QTest::qWait(50); }

    static inline TReportForm* chosenIn = nullptr;
    static inline int tableItemRuns = 0;
    // Declared ahead of the form, which works on this directory: members are destroyed in reverse
    // order, so the window goes before its files.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

TEST_F(AddedMenuItems, FollowTheWindowsOwnInTheOrderAddedEachByItsRule) {
    EXPECT_EQ(Items(), QStringList({"Со своим правилом… (disabled)", "По таблице… (disabled)"}));
    ChooseTest(form, "5А", "Физика", "19.05.2004"); // an empty test
    Settle();
    EXPECT_EQ(Items(), QStringList({"Со своим правилом…", "По таблице… (disabled)"}));
    PickItem(form.DateCB, "12.05.2004");
    Settle();
    EXPECT_EQ(Items(), QStringList({"Со своим правилом…", "По таблице…"}));
    TypeText(form.SubjCB, "x"); // no longer a listed name, and the table emptied
    Settle();
    EXPECT_EQ(Items(), QStringList({"Со своим правилом… (disabled)", "По таблице… (disabled)"}));
}

TEST_F(AddedMenuItems, AShortcutRunsTheHandlerWithTheWindowFromAnyControlWhileEnabled) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    QWidget* const controls[] = {form.DateCB, form.sg1};
    for (QWidget* control : controls) {
        ClickInto(control);
        // Cleared for each control, or the pointer left by the first pass would satisfy the
        // second.
        chosenIn = nullptr;
        QTest::keySequence(control, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        EXPECT_EQ(chosenIn, &form);
    }
    PickItem(form.DateCB, "19.05.2004");
    Settle();
    QTest::keySequence(form.DateCB, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    EXPECT_EQ(tableItemRuns, 0); // disabled with the table empty
}

// Looks at the last two items only, since the list may already hold others. Had the third call
// appended its item, "Второй" would come before "Первый Ctrl+Alt+3".
TEST(AddedMenuItemList, AnItemOfTheSameTextIsReplacedWhereItStands) {
    const auto texts = [] {
        QStringList texts;
        for (const ReportMenuItem& item : ReportMenuItems()) {
            texts << item.text + " " + item.shortcut.toString();
        }
        return texts;
    };
    AddReportMenuItem({"Первый", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1), [](TReportForm&) {}});
    AddReportMenuItem({"Второй", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2), [](TReportForm&) {}});
    AddReportMenuItem({"Первый", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_3), [](TReportForm&) {}});
    EXPECT_EQ(texts().mid(texts().size() - 2), QStringList({"Первый Ctrl+Alt+3", "Второй Ctrl+Alt+2"}));
}
