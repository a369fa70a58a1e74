/*
 * Drives the main, report and administration windows with simulated clicks and keys over a
 * temporary data tree. The fixture writes one group and shows the main window; its WhileModal then
 * opens one of the other two, acts inside it and checks that the main window is hidden meanwhile.
 * The windows share the tree on disk, so what one deletes must be gone when another is next
 * opened. The last test does without the fixture and makes its own AppWindows, to watch the other
 * two windows being created late.
 */
#include "app/AppWindows.h"

#include "admin/AdminFrmUnt.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/ModalWatcher.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QApplication>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The windows are members and so were built before this group was written: a list that
        // shows it must have been read after construction.
        tree.Group("5А");
        ShowAndActivate(main);
    }

    // Presses a button of the main window and acts inside the modal window it opens.
    void WhileModal(QPushButton* button, const std::function<void(QWidget*)>& inside) {
        WhileModal([button] { QTest::mouseClick(button, Qt::LeftButton); }, inside);
    }

    // The press does not return until the modal window is closed, so the work inside is queued
    // first and runs from the event loop that the window starts. The queued function refers to
    // locals of this call and therefore needs a press that runs such a loop before it returns.
    void WhileModal(const std::function<void()>& press, const std::function<void(QWidget*)>& inside) {
        // A failed ASSERT leaves only the queued function, not the test. The flag then stays
        // false, and the check after the press reports that the work inside was not completed.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
            Activate(*modal);
            EXPECT_FALSE(main.isVisible());
            EXPECT_EQ(VisibleWindows(), 1);
            inside(modal);
            ran = true;
            // If the work inside left the window open, it is closed here; otherwise the press
            // would go on waiting.
            if (modal->isVisible()) {
                modal->close();
            }
        });
        press();
        EXPECT_TRUE(ran);
    }

    // Counts the windows on screen. The container in which a QComboBox shows its items is a
    // top-level widget too, and would be counted as a window if it were not left out by its class
    // name.
    static int VisibleWindows() {
        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            visible += w->isVisible() && w->isWindow() && !w->inherits("QComboBoxPrivateContainer") ? 1 : 0;
        }
        return visible;
    }

    // The order of these members matters: tree and windows take the path of tmp, and the last
    // three are taken from windows. The form pointers are copied once, which works because this
    // way of building AppWindows creates the forms at once; with AfterFirstPaint they would still
    // be null.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    AppWindows windows{DataDirs::At(tmp.Path())};
    TMainForm& main = windows.MainForm;
    TReportForm* report = windows.ReportForm;
    TAdminForm* admin = windows.AdminForm;
};

} // namespace

TEST_F(MainForm, LaysOutItsButtonsAsDesigned) {
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Ведатор"));
    // Includes the window's frame, whereas the geometry of the panel and the buttons is relative
    // to the widget that holds each.
    EXPECT_EQ(main.frameGeometry().size(), QSize(341, 375));
    EXPECT_EQ(main.Panel1->geometry(), QRect(72, 8, 193, 329));
    const std::tuple<BitBtn*, QRect, QString> buttons[] = {
        {main.RepBtn, {24, 56, 145, 25}, "Отчёт"},
        {main.BitBtn2, {24, 152, 145, 25}, "Администрирование"},
        {main.ExitBtn, {24, 256, 145, 25}, "Выход"},
    };
    for (const auto& [button, rect, caption] : buttons) {
        EXPECT_EQ(button->geometry(), rect);
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
    }
    main.RepBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(main.RepBtn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main.BitBtn2);
    QTest::keyClick(main.BitBtn2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main.ExitBtn);
}

TEST_F(MainForm, EveryWayOfClosingTheReportWindowBringsTheMainWindowBack) {
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Esc", [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }},
        {"Закрыть", [this](QWidget*) { QTest::mouseClick(report->BitBtn1, Qt::LeftButton); }},
        {"frame", [](QWidget* modal) { modal->close(); }},
    };
    for (const auto& [name, close] : ways) {
        WhileModal(main.RepBtn, [&](QWidget* modal) {
            EXPECT_EQ(modal, report) << name;
            // SetUp wrote one group, and the count must still be one at the second and third
            // opening: the list is refilled, not added to.
            EXPECT_EQ(report->GroupCB->count(), 1) << name;
            close(modal);
            EXPECT_FALSE(report->isVisible()) << name;
        });
        EXPECT_TRUE(main.isVisible()) << name;
        EXPECT_EQ(VisibleWindows(), 1) << name;
    }
}

TEST_F(MainForm, AdministrationOpensWithFreshListsAndItsCloseBringsTheMainWindowBack) {
    tree.Reference("5А.gro");
    // The second opening shows that the lists do not grow and that the window is at the same place
    // again.
    for (int opening = 0; opening < 2; ++opening) {
        WhileModal(main.BitBtn2, [&](QWidget* modal) {
            EXPECT_EQ(modal, admin);
            EXPECT_EQ(Items(admin->GroupCB), QStringList({"5А"}));
            EXPECT_EQ(Items(admin->GroupCB2), QStringList({"5А"}));
            QTest::keyClick(modal, Qt::Key_Escape);
            EXPECT_TRUE(admin->isVisible()); // Esc does not close this one
            QTest::mouseClick(admin->BitBtn1, Qt::LeftButton);
            EXPECT_FALSE(admin->isVisible());
        });
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(VisibleWindows(), 1);
        EXPECT_EQ(admin->frameGeometry().topLeft(), QPoint(200, 107));
    }
}

// The report window reads the groups at every opening: one whose results the administration window deleted
// is offered no more, one never touched stays.
TEST_F(MainForm, AGroupDeletedInTheAdministrationWindowIsGoneAtTheNextOpeningOfTheReportWindow) {
    tree.Group("6В");
    // Opens the report window only to read its groups; WhileModal closes it afterwards.
    const auto offered = [&] {
        QStringList groups;
        WhileModal(main.RepBtn, [&](QWidget*) { groups = Items(report->GroupCB); });
        return groups;
    };
    ASSERT_EQ(offered(), QStringList({"5А", "6В"}));
    WhileModal(main.BitBtn2, [&](QWidget*) {
        ClickInto(admin->GroupCB2);
        PickItem(admin->GroupCB2, QStringLiteral("5А"));
        QTest::mouseClick(admin->Del2Btn, Qt::LeftButton);
        EXPECT_EQ(Items(admin->GroupCB2), QStringList({"6В"}));
    });
    EXPECT_EQ(offered(), QStringList({"6В"}));
}

TEST_F(MainForm, ExitClosesTheMainWindowWhichEndsTheProgram) {
    // The program's own event loop, ended by the button alone (or by the safety net, with 99).
    QTimer::singleShot(0, [&] { QTest::mouseClick(main.ExitBtn, Qt::LeftButton); });
    QTimer::singleShot(5000, [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainForm, ClosingTheReportWindowInsideTheProgramsLoopDoesNotEndTheProgram) {
    QTimer::singleShot(0, [&] {
        WhileModal(main.RepBtn, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        // Qt normally ends the loop when the last visible window closes, and the main window is
        // hidden while the report window is open. The result tells the outcomes apart: 7 means the
        // loop was still running 100 ms later with the main window back, 8 that it was running
        // without it, and 0 that it had already ended.
        QTimer::singleShot(100, [&] { QApplication::exit(main.isVisible() ? 7 : 8); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
}

TEST_F(MainForm, EnterPressesTheFocusedButtonOfEveryWindowAndNoButtonFromAList) {
    // Starts counting clicks on the given buttons and returns a function that reads the counts so
    // far, in the order of the buttons. That function shares ownership of the spies, which keeps
    // them counting after this one has returned.
    const auto clicks = [](std::initializer_list<BitBtn*> buttons) {
        auto spies = std::make_shared<std::vector<std::unique_ptr<QSignalSpy>>>();
        for (BitBtn* button : buttons) {
            spies->push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
        return [spies] {
            std::vector<int> counts;
            for (const auto& spy : *spies) {
                counts.push_back(static_cast<int>(spy->count()));
            }
            return counts;
        };
    };
    const auto enterOn = [](QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
    };

    EXPECT_EQ(QApplication::focusWidget(), main.RepBtn); // at start
    // Sent to whatever has the focus, not to a named button, so the report window opens only if
    // the focus at start is really usable.
    WhileModal([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
               [&](QWidget* modal) {
                   EXPECT_EQ(modal, report);
                   const auto reportClicks = clicks({report->PrnBtn, report->BitBtn1});
                   for (DropDownList* list : {report->GroupCB, report->SubjCB, report->DateCB}) {
                       enterOn(list);
                   }
                   // In a Qt dialog, a Return that a control does not use can press the default
                   // button. Zero clicks after three lists show that this does not happen here.
                   EXPECT_EQ(reportClicks(), std::vector<int>({0, 0}));
                   EXPECT_TRUE(report->isVisible());
                   // Set up before the press, because the message appears during it.
                   ModalWatcher watcher; // the empty table's message
                   enterOn(report->PrnBtn);
                   EXPECT_EQ(watcher.Boxes().size(), 1u);
                   enterOn(report->BitBtn1);
                   EXPECT_EQ(reportClicks(), std::vector<int>({1, 1}));
                   EXPECT_FALSE(report->isVisible());
               });
    EXPECT_TRUE(main.isVisible());

    WhileModal([&] { enterOn(main.BitBtn2); },
               [&](QWidget* modal) {
                   EXPECT_EQ(modal, admin);
                   const auto adminClicks = clicks({admin->Del1Btn, admin->Del2Btn, admin->BitBtn1});
                   enterOn(admin->GroupCB);
                   enterOn(admin->GroupCB2);
                   EXPECT_EQ(adminClicks(), std::vector<int>({0, 0, 0}));
                   enterOn(admin->Del1Btn);
                   enterOn(admin->Del2Btn);
                   // No group was picked in either list, yet both presses count as clicks; the
                   // window stays open until its own close button is pressed.
                   EXPECT_TRUE(admin->isVisible());
                   enterOn(admin->BitBtn1);
                   EXPECT_EQ(adminClicks(), std::vector<int>({1, 1, 1}));
                   EXPECT_FALSE(admin->isVisible());
               });
    EXPECT_TRUE(main.isVisible());

    enterOn(main.ExitBtn);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainForm, TheFirstDownInEveryFreshlyFilledListPicksItsFirstItem) {
    tree.Results("5А", "История", "01.09.2004", {testkit::Person("Ильин")});
    tree.Results("5А", "Физика", "12.05.2004", {testkit::Person("Петров")});
    tree.Reference("5А.gro");
    tree.Reference("6В.gro");
    // Sends a single Down and returns the text then shown. It reaches the first item only if none
    // was current before: with 5А already chosen, the reference list would move on to 6В.
    const auto down = [](DropDownList* list) {
        QTest::keyClick(list, Qt::Key_Down);
        return list->currentText();
    };
    WhileModal(main.RepBtn, [&](QWidget*) {
        ClickInto(report->GroupCB);
        EXPECT_EQ(down(report->GroupCB), "5А");
        ClickInto(report->SubjCB);
        // Each step builds on the picks before it: 5А first, then История, then the date written
        // for it above, 01.09.2004. The other date, 12.05.2004, was written for Физика.
        EXPECT_EQ(down(report->SubjCB), "История");
        ClickInto(report->DateCB);
        EXPECT_EQ(down(report->DateCB), "01.09.2004");
        EXPECT_EQ(report->Grid().RowCount(), 2);
    });
    WhileModal(main.BitBtn2, [&](QWidget*) {
        ClickInto(admin->GroupCB);
        EXPECT_EQ(down(admin->GroupCB), "5А");
        ClickInto(admin->GroupCB2);
        EXPECT_EQ(down(admin->GroupCB2), "5А");
    });
}

// As the program starts: the report and administration windows come just after the main window's first
// paint, or, when a button is pressed before that, at the press, which then opens its window as always.
TEST(DeferredWindows, ComeAfterTheFirstPaintOrWithTheFirstPress) {
    const testkit::TempDir tmp;
    testkit::TreeWriter(tmp.Path()).Group("5А");
    {
        AppWindows windows(DataDirs::At(tmp.Path()), AppWindows::Creation::AfterFirstPaint);
        // Nothing is created yet, so this test reads the pointers from windows each time instead
        // of keeping copies as the fixture does.
        EXPECT_EQ(windows.ReportForm, nullptr);
        windows.MainForm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.MainForm));
        // The forms come from the event loop after the paint, which may be later than the window's
        // exposure, hence a second wait. AdminForm gets no wait of its own, so it must be there as
        // soon as ReportForm is seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.ReportForm != nullptr; }));
        EXPECT_NE(windows.AdminForm, nullptr);
        EXPECT_EQ(windows.ReportForm->parent(), &windows.MainForm);
        windows.MainForm.hide();
    }
    // The main window is not shown before the press here, so no first paint can have created the
    // forms: the press has to do it. Each round makes its own AppWindows, as the forms of the
    // first would otherwise serve the second.
    for (const bool report : {true, false}) {
        AppWindows windows(DataDirs::At(tmp.Path()), AppWindows::Creation::AfterFirstPaint);
        QWidget* opened = nullptr;
        // Queued before the press for the same reason as in WhileModal. If no modal window opens,
        // opened stays null and the comparison below fails.
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget();
            if (opened != nullptr) {
                opened->close();
            }
        });
        report ? windows.MainForm.RepBtnClick() : windows.MainForm.BitBtn2Click();
        ASSERT_NE(windows.ReportForm, nullptr);
        // The cast gives both branches one type, since pointers to the two forms do not convert to
        // each other.
        EXPECT_EQ(opened, report ? static_cast<QWidget*>(windows.ReportForm) : windows.AdminForm);
        if (!report) {
            // Even when the press itself had to create the window, its lists must be filled by the
            // time it returns.
            EXPECT_EQ(Items(windows.AdminForm->GroupCB2), QStringList({"5А"}));
        }
        windows.MainForm.hide();
    }
}
