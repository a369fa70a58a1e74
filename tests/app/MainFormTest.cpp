#include "app/AppWindows.h"

#include "admin/AdminFrmUnt.h"
#include "report/ReportFrmUnt.h"
#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "ui/BitBtn.h"
#include "ui/DropDownList.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Group("5А");
        ShowAndActivate(main);
    }

    // Presses a button of the main window and acts inside the modal window it opens.
    void WhileModal(QPushButton* button, const std::function<void(QWidget*)>& inside) {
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
            if (modal->isVisible()) {
                modal->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    static int VisibleWindows() {
        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            visible += w->isVisible() && w->isWindow() && !w->inherits("QComboBoxPrivateContainer") ? 1 : 0;
        }
        return visible;
    }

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
        QTimer::singleShot(100, [&] { QApplication::exit(main.isVisible() ? 7 : 8); });
    });
    EXPECT_EQ(QApplication::exec(), 7);
}
