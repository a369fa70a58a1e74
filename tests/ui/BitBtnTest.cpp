#include "ui/BitBtn.h"

#include "tests/support/FormDriver.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with a line edit and two buttons, as the program's windows have them.
class ButtonsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(first);
        layout->addWidget(second);
        ShowAndActivate(dialog);
    }

    QDialog dialog;
    QLineEdit* edit = new QLineEdit;
    BitBtn* first = new BitBtn;
    BitBtn* second = new BitBtn;
};

} // namespace

TEST_F(ButtonsDialog, EnterPressesTheFocusedButtonOnceAsSpaceDoes) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
    };
    for (const auto& c : cases) {
        second->setFocus(Qt::TabFocusReason);
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        QTest::keyPress(second, c.key, c.modifiers);
        EXPECT_TRUE(second->isDown() == (c.clicks > 0)) << c.name; // pressed until the key comes up
        QTest::keyRelease(second, c.key, c.modifiers);
        EXPECT_EQ(secondClicks.count(), c.clicks) << c.name;
        EXPECT_EQ(firstClicks.count(), 0) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
    }
}

TEST_F(ButtonsDialog, EnterElsewhereInTheWindowPressesNoButton) {
    QSignalSpy firstClicks(first, &QPushButton::clicked);
    QSignalSpy secondClicks(second, &QPushButton::clicked);
    // The focus passing through a button makes no default of it.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(firstClicks.count() + secondClicks.count(), 0);
    EXPECT_FALSE(first->isDefault() || first->autoDefault() || second->isDefault() || second->autoDefault());
    EXPECT_TRUE(dialog.isVisible());
}
