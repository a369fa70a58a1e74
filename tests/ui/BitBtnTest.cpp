/*
 * Tests how BitBtn reacts to the keyboard inside a dialog and where its pictures come from. The
 * fixture shows a real, active dialog, since focus and key handling depend on it, and signal spies
 * count the clicks of both buttons. The picture test installs a temporary icon theme and checks
 * that it leaves the glyphs alone.
 */
#include "ui/BitBtn.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A dialog with a line edit and two buttons, as the program's windows have them.
class ButtonsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout hands the widgets to the dialog, which deletes them with itself.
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
        // The second button takes the focus so that a press sent to the dialog's first button
        // instead would show up in firstClicks.
        second->setFocus(Qt::TabFocusReason);
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        // Press and release are sent apart so that the state in between can be seen; the click
        // itself is counted after the release.
        QTest::keyPress(second, c.key, c.modifiers);
        EXPECT_TRUE(second->isDown() == (c.clicks > 0)) << c.name; // pressed until the key comes up
        QTest::keyRelease(second, c.key, c.modifiers);
        EXPECT_EQ(secondClicks.count(), c.clicks) << c.name;
        EXPECT_EQ(firstClicks.count(), 0) << c.name;
        // Enter in a dialog can also accept or close it, so the window must still be there.
        EXPECT_TRUE(dialog.isVisible()) << c.name;
    }
}

TEST_F(ButtonsDialog, EnterElsewhereInTheWindowPressesNoButton) {
    QSignalSpy firstClicks(first, &QPushButton::clicked);
    QSignalSpy secondClicks(second, &QPushButton::clicked);
    // The focus passing through a button makes no default of it.
    first->setFocus(Qt::TabFocusReason);
    // Tab carries the focus on to the second button, so both have held it before Enter is pressed
    // in the edit. A plain QPushButton in a dialog is auto-default and would be pressed by that
    // Enter.
    QTest::keyClick(first, Qt::Key_Tab);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(firstClicks.count() + secondClicks.count(), 0);
    EXPECT_FALSE(first->isDefault() || first->autoDefault() || second->isDefault() || second->autoDefault());
    EXPECT_TRUE(dialog.isVisible());
}

// A desktop icon theme that has the same pictures changes nothing: the buttons look the same everywhere,
// and no theme's folders are read at start. Every picture the windows use is there, at 16 and 18 pixels.
TEST(BitBtn, GlyphsAreQtsOwnPicturesWhateverTheDesktopsIconTheme) {
    const testkit::TempDir dir;
    const auto theme = dir.Path() / "red";
    std::filesystem::create_directories(theme / "16x16/actions");
    // The temporary stream closes at the end of the statement, so the index is complete on disk
    // before the theme is looked up.
    std::ofstream(theme / "index.theme")
        << "[Icon Theme]\nName=red\nDirectories=16x16/actions\n[16x16/actions]\nSize=16\nType=Fixed\n";
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const char* name : {"drive-harddisk", "window-close", "user-trash", "view-list-details", "document-open"}) {
        ASSERT_TRUE(
            red.save(QString::fromStdString((theme / "16x16/actions" / (std::string(name) + ".png")).string())));
    }
    // The icon theme is shared by the whole process, so the old settings are kept and put back for
    // the tests that follow.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(dir.Path().string())});
    QIcon::setThemeName(QStringLiteral("red"));
    for (const auto picture : {QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView,
                               QStyle::SP_DriveHDIcon, QStyle::SP_DialogCloseButton, QStyle::SP_TrashIcon}) {
        // The theme holds 16-pixel pictures only; 18 checks a size that it would have to scale.
        for (const int size : {16, 18}) {
            BitBtn button;
            button.SetGlyph(picture, size);
            // Brought to the format of the comparison colour, so pixel values can be compared
            // directly.
            const QImage glyph = button.icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            // Also catches a missing picture, whose size would be 0 by 0.
            ASSERT_EQ(glyph.size(), QSize(size, size)) << picture;
            // The theme's pictures are red all over, so one pixel in the middle is enough to
            // recognise them.
            EXPECT_NE(glyph.pixel(size / 2, size / 2), QColor(Qt::red).rgba()) << picture;
        }
    }
    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);
}
