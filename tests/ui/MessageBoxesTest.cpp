/*
 * Shows message boxes and error reports for real and checks what the user would see and how the
 * program carries on. A box blocks its caller until it is closed, so whatever has to happen
 * meanwhile comes from a ModalWatcher or a timer set up beforehand. The later tests check that
 * neither a failing handler nor a closed box ends the program.
 */
#include "ui/MessageBoxes.h"
#include "ui/ErrorReport.h"

#include "tests/support/ModalWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(MessageBoxes, WarningAndInformationShowTheirCaptionIconAndOneOk) {
    ModalWatcher watcher;
    ShowWarning(QStringLiteral("Ошибка открытия файла."));
    ShowInformation(QStringLiteral("Нет информации для вывода на печать."));
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(watcher.Boxes().size(), 2u);
    EXPECT_EQ(watcher.Boxes()[0].caption, "Warning");
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(watcher.Boxes()[0].text, QStringLiteral("Ошибка открытия файла."));
    EXPECT_EQ(watcher.Boxes()[0].button, "OK");
    EXPECT_EQ(watcher.Boxes()[1].caption, "Information");
    EXPECT_EQ(watcher.Boxes()[1].icon, QMessageBox::Information);
}

TEST(MessageBoxes, EnterAndEscBothPressOk) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool pressed = false;
        // Started before the box, because ShowWarning returns only once the box is closed; the
        // timer fires while it is open. The reference to pressed stays valid for the same reason.
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, key);
            pressed = true;
        });
        ShowWarning(QStringLiteral("x"));
        EXPECT_TRUE(pressed) << key;
    }
}

TEST(ErrorReport, AddsAFullStopOnlyAfterCharactersThatSortAboveIt) {
    // The last character decides: "e" and the Cyrillic letter lie above the full stop and get one,
    // the full stop itself and "-" (one below it) do not. An empty text has no last character and
    // stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Read beyond end of file", "Read beyond end of file."},
        {"Done.", "Done."},
        {"What?", "What?."}, // "?" sorts above "."
        {"a-", "a-"},
        {"Ошибка", "Ошибка."},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(ErrorReportText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

TEST(ErrorReport, AnExceptionFromAHandlerEndsInTheStopBoxAndTheProgramGoesOn) {
    ModalWatcher watcher;
    RunHandler([] { throw std::runtime_error("Read beyond end of file"); });
    int after = 0;
    // A handler that does not throw runs normally and adds no box, so the count below stays at
    // one.
    RunHandler([&] { ++after; });
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(watcher.Boxes()[0].text, "Read beyond end of file.");
    EXPECT_EQ(watcher.Boxes()[0].caption, ApplicationTitle());
    EXPECT_EQ(watcher.Boxes()[0].button, "OK");
    EXPECT_EQ(after, 1);
}

TEST(MessageBoxes, ClosingOneWhileTheMainWindowIsHiddenDoesNotEndTheProgram) {
    // As when the report window is open: the main window hidden, a dialog of its own shown. The box is the only
    // window without a parent; closing it must not count as closing the program's last window.
    QWidget mainWindow;
    QDialog dialog(&mainWindow);
    dialog.show();
    ModalWatcher watcher;
    // Both timers wait for exec() to run. If closing the box counted as closing the last window,
    // the loop would end early with 0 instead of the 7 set at 300 ms.
    QTimer::singleShot(0, [] { ShowWarning(QStringLiteral("Ошибка открытия файла.")); });
    QTimer::singleShot(300, [] { QApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 7);
    EXPECT_EQ(watcher.Boxes().size(), 1u);
}
