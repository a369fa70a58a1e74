/*
 * Drives the search dialog, the card window and the windows that open them with real key presses
 * and clicks. A modal window is met by a handler registered with OnNextModal before the key that
 * opens it; the handler does its checks, sets a flag and closes the window with Escape, and the
 * test then checks the flag so that a window that failed to open does not pass unnoticed. Both
 * dialog and card also check the tree in the background, so tests wait for Checking() to end or
 * for a signal before they compare what has changed.
 */
#include "ArchiveFixture.h"

#include "app/FeatureMenuItems.h"
#include "gradebook/GradebookWindow.h"
#include "pupils/Archive.h"
#include "pupils/FindPupilDialog.h"
#include "pupils/PupilCardWindow.h"
#include "report/ReportFrmUnt.h"
#include "tests/support/FormDriver.h"
#include "tests/support/NextModal.h"
#include "tests/support/Typing.h"
#include "text/Cp1251.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

// The patronymic is the same for everyone, so people differ by surname and first name only. Right
// answers are twice the mark, of 10.
TResultRec Marked(std::string_view surname, std::string_view first, std::uint8_t mark) {
    return Person(surname, first, "Ильич", 45000.5, 10, mark * 2, mark);
}

// Needs an item in every row of the column: item() gives null for a cell that was not filled.
QStringList Column(const QTableWidget& table, int col) {
    QStringList cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        cells << table.item(row, col)->text();
    }
    return cells;
}

class PupilWindows : public ::testing::Test {
protected:
    // Runs once for all the tests of the suite, before any window is made.
    static void SetUpTestSuite() { AddFeatureMenuItems(); }

    // Three people in three files. Петров has tests in two groups, and Пётрова differs from him at
    // the start only by "ё", which the search treats as "е".
    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004", {Marked("Петров", "Пётр", 5), Marked("Ильин", "Иван", 4)});
        tree.Results("6Б", "История", "01.09.2004", {Marked("Петров", "Пётр", 3)});
        tree.Results("6Б", "История", "08.09.2004", {Marked("Пётрова", "Анна", 4)});
    }

    ArchiveFixture fixture;
    // Refers into the fixture and so must be declared after it.
    const testkit::TreeWriter& tree = fixture.Tree();
};

TEST_F(PupilWindows, TheCardOfTheReportTablesCurrentRowOpensByItsShortcut) {
    TReportForm form(fixture.Dirs());
    ShowAndActivate(form);
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    ClickInto(form.sg1);
    // The second row is that of Петров, as the title of the card confirms.
    form.sg1->setCurrentIndex(form.sg1->model()->index(1, 0));
    bool looked = false;
    OnNextModal<PupilCardWindow>([&](PupilCardWindow* card) {
        EXPECT_EQ(card->windowTitle(), QStringLiteral("Карточка ученика: Петров Пётр Ильич"));
        EXPECT_EQ(card->parentWidget(), &form);
        // Each subject takes a row for its record and one for its mean, and the last row is for
        // all subjects. The means are 3.00, 5.00 and (3+5)/2 = 4.00.
        EXPECT_EQ(Column(*card->Table(), 0), (QStringList{"История", "История", "Физика", "Физика", "Все предметы"}));
        EXPECT_EQ(Column(*card->Table(), 3), (QStringList{"3", "3.00", "5", "5.00", "4.00"}));
        EXPECT_EQ(Column(*card->Means(), 2), (QStringList{"3.00", "5.00", "4.00"}));
        EXPECT_TRUE(card->Chart()->accessibleDescription().contains(QStringLiteral("История")))
            << card->Chart()->accessibleDescription().toStdString();
        EXPECT_FALSE(card->Warnings()->isVisible());
        // Copies the whole table with its header when nothing is selected.
        card->Table()->clearSelection();
        card->CopyButton()->click();
        const QStringList lines = QApplication::clipboard()->mimeData()->text().split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("Предмет\tГруппа\tДата\tОценка\tВерных\tВопросов\tВремя"));
        EXPECT_EQ(lines.value(1), QStringLiteral("История\t6Б\t01.09.2004\t3\t6\t10\t12:00:00"));
        looked = true;
        QTest::keyClick(card, Qt::Key_Escape);
    });
    // The key goes to the table, as it would from a user working in it. The wait asks for both the
    // flag and the absence of a modal window, so the form is not destroyed under an open card.
    QTest::keySequence(form.sg1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    EXPECT_TRUE(QTest::qWaitFor([&] { return looked && QApplication::activeModalWidget() == nullptr; }));
}

TEST_F(PupilWindows, FindingFromTheReportWindowListsAsTypedAndEnterOpensTheCard) {
    TReportForm form(fixture.Dirs());
    ShowAndActivate(form);
    bool carded = false;
    bool found = false;
    OnNextModal<FindPupilDialog>([&](FindPupilDialog* dialog) {
        EXPECT_EQ(dialog->parentWidget(), &form);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Text());
        // Lets the check begun on opening finish first, so the lists below are compared against a
        // complete archive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Checking(); }));
        // In code page 1251 "ё" is 0xB8 and "е" is 0xE5, which is why Пётрова stands above Петров.
        // The last column counts tests: 1 for her, 2 for him.
        TypeText(dialog->Text(), QStringLiteral("ПЕТ"));
        // Shown at once from the archive as last read, "ё" as "е", any case, in byte order ("ё" first).
        EXPECT_EQ(Column(*dialog->Found(), 0), (QStringList{"Пётрова", "Петров"}));
        EXPECT_EQ(Column(*dialog->Found(), 3), (QStringList{"6Б", "5А, 6Б"}));
        EXPECT_EQ(Column(*dialog->Found(), 4), (QStringList{"1", "2"}));
        // Added to what is there, making "ПЕТров п". Her surname still matches; it is the first
        // name, Анна, that drops her.
        TypeText(dialog->Text(), QStringLiteral("ров п"));
        EXPECT_EQ(Column(*dialog->Found(), 0), (QStringList{"Петров"}));
        found = true;
        // Registered inside the first handler, before Return is pressed, so that it meets the card
        // and not the dialog.
        OnNextModal<PupilCardWindow>([&](PupilCardWindow* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Карточка ученика: Петров Пётр Ильич"));
            EXPECT_EQ(card->parentWidget(), dialog);
            carded = true;
            QTest::keyClick(card, Qt::Key_Escape);
        });
        QTest::keyClick(dialog->Text(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return carded; }));
        // Escape must wait until the dialog is the active modal window again, after the card above
        // it has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == dialog; }));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keySequence(form.GroupCB, QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(QTest::qWaitFor([&] { return carded && QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_TRUE(found);
}

TEST_F(PupilWindows, EachTypedLetterChecksTheFilesAgainAndADoubleClickOpensTheCard) {
    std::vector<PupilName> opened;
    // The callback takes the place of opening a card, so the test sees just which name was chosen.
    FindPupilDialog dialog(fixture.Dirs(), nullptr, [&](const PupilName& name) { opened.push_back(name); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy checked(&dialog, &FindPupilDialog::Checked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }));
    // With no text typed, the status gives the size of the archive: Ильин, Петров and Пётрова.
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("Учеников в архиве: 3. Введите первые буквы фамилии."));
    TypeText(dialog.Text(), QStringLiteral("и"));
    EXPECT_EQ(Column(*dialog.Found(), 0), (QStringList{"Ильин"}));
    // Written between two letters: the check the next letter sets off finds it.
    tree.Results("7В", "Химия", "1.10.2004", {Marked("Ильина", "Ольга", 5)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }));
    TypeText(dialog.Text(), QStringLiteral("л"));
    // The new person appears only once the check started by this letter is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }));
    EXPECT_EQ(Column(*dialog.Found(), 0), (QStringList{"Ильин", "Ильина"}));
    EXPECT_EQ(dialog.Status()->text(), QStringLiteral("Найдено: 2"));
    // The rectangle is in viewport coordinates, and an item view gets its mouse events through the
    // viewport, so the clicks go there.
    const QRect second = dialog.Found()->visualRect(dialog.Found()->model()->index(1, 0));
    QTest::mouseClick(dialog.Found()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(dialog.Found()->viewport(), Qt::LeftButton, {}, second.center());
    // A single click followed by a double click must open one card, not two.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (PupilName{Cp("Ильина"), Cp("Ольга"), Cp("Ильич")}));
}

TEST_F(PupilWindows, ACardOpenedFromTheSearchShowsWhatTheCheckOfTheWholeTreeFindsAfterIt) {
    Archive archive(fixture.Dirs());
    archive.Refresh();
    const std::shared_ptr<const ArchiveState> searched = archive.Checked();
    const PupilName petrov{Cp("Петров"), Cp("Пётр"), Cp("Ильич")};
    // After the search: a file of another group gains him; the card opens from the search's list of his files.
    tree.Results("7В", "Химия", "1.10.2004", {Marked("Ильина", "Ольга", 5), Marked("Петров", "Пётр", 2)});
    // Made from the list of the search, so the file of 7В is not on it yet, as the row check below
    // confirms.
    PupilCardWindow card(ReadPupilCard(*fixture.Dirs().ResultsDir(), *searched, petrov, 2));
    card.show();
    ASSERT_EQ(Column(*card.Table(), 0), (QStringList{"История", "История", "Физика", "Физика", "Все предметы"}));
    card.Table()->setCurrentCell(2, 3);
    // Set up before the check starts, so its signal cannot be missed.
    QSignalSpy checked(&card, &PupilCardWindow::TreeChecked);
    card.CheckTree(fixture.Dirs(), searched);
    ASSERT_TRUE(checked.wait(30000));
    // The signal carries whether the card changed: true here, false for the second check.
    EXPECT_TRUE(checked.front().front().toBool());
    EXPECT_FALSE(card.Checking());
    EXPECT_EQ(Column(*card.Table(), 0),
              (QStringList{"История", "История", "Физика", "Физика", "Химия", "Химия", "Все предметы"}));
    // Records per subject, one each, then 3 in all.
    EXPECT_EQ(Column(*card.Means(), 1), (QStringList{"1", "1", "1", "3"}));
    EXPECT_EQ(card.Card().Records(), 3);
    // In place: the same cell stays current.
    EXPECT_EQ(card.Table()->currentRow(), 2);
    EXPECT_EQ(card.Table()->currentColumn(), 3);

    // A check that finds the same leaves the card as it is.
    QTableWidgetItem* shown = card.Table()->item(0, 0);
    card.CheckTree(fixture.Dirs(), searched);
    ASSERT_TRUE(checked.wait(30000));
    // The spy keeps both signals; the latest is at the back.
    EXPECT_FALSE(checked.back().front().toBool());
    EXPECT_EQ(card.Table()->item(0, 0), shown);
}

TEST_F(PupilWindows, TheSearchOpensTheCardFromWhatItCheckedAndTheCardCatchesUpWithTheTree) {
    FindPupilDialog dialog(fixture.Dirs());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }));
    TypeText(dialog.Text(), QStringLiteral("петров п"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Checking(); }));
    ASSERT_EQ(dialog.Found()->rowCount(), 1);
    // After the search: a file gains him, another of his is removed.
    tree.Results("7В", "Химия", "1.10.2004", {Marked("Петров", "Пётр", 2)});
    // His only file of История, so the whole subject has to leave the card, its mean row included.
    fs::remove(tree.Subject("6Б", "История") / "01.09.2004.res");
    bool carded = false;
    OnNextModal<PupilCardWindow>([&](PupilCardWindow* card) {
        QSignalSpy checked(card, &PupilCardWindow::TreeChecked);
        // The check may be over before this handler runs. Its signal would then have come before
        // the spy, and waiting for it would only time out.
        if (card->Checking()) {
            EXPECT_TRUE(checked.wait(30000));
        }
        EXPECT_EQ(Column(*card->Table(), 0), (QStringList{"Физика", "Физика", "Химия", "Химия", "Все предметы"}));
        // A file that was removed is not one that could not be read, so there is nothing to warn
        // of.
        EXPECT_FALSE(card->Warnings()->isVisible()) << card->Warnings()->toPlainText().toStdString();
        carded = true;
        QTest::keyClick(card, Qt::Key_Escape);
    });
    QTest::keyClick(dialog.Text(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return carded; }, 30000));
}

TEST_F(PupilWindows, TheCardNamesTheFilesThatCouldNotBeRead) {
    auto partial = testkit::TreeWriter::Concat({Marked("Петров", "Пётр", 2)});
    // One whole record and 9 bytes of another: the first is shown, the rest brings the warning.
    partial.resize(partial.size() + 9);
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "19.05.2004.res", partial);
    Archive archive(fixture.Dirs());
    PupilCardWindow card(
        ReadPupilCard(*fixture.Dirs().ResultsDir(), archive.Refresh(), {Cp("Петров"), Cp("Пётр"), Cp("Ильич")}, 2));
    card.show();
    EXPECT_TRUE(card.Warnings()->isVisible());
    EXPECT_TRUE(
        card.Warnings()->toPlainText().startsWith(QStringLiteral("5А, Физика, 19.05.2004: файл прочитан не до конца")))
        << card.Warnings()->toPlainText().toStdString();
    // История has a record and a mean, Физика two records and a mean, and one row is for all
    // subjects: 2+3+1 = 6.
    EXPECT_EQ(card.Table()->rowCount(), 6);
}

} // namespace

namespace {

// The card opens above the gradebook, itself modal, so one handler is nested in the other and the
// windows close from the top down.
TEST_F(PupilWindows, TheGradebooksMenuOpensTheCardOfItsCurrentRow) {
    QWidget parent;
    bool carded = false;
    OnNextModal<GradebookWindow>([&](GradebookWindow* book) {
        QMenu* menu = book->PersonMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        QAction* item = menu->actions().front();
        EXPECT_EQ(item->text(), QStringLiteral("Карточка ученика…"));
        // Rows in byte order: Ильин, Петров; then the totals, which are no one's.
        book->Table()->setCurrentIndex(book->Table()->model()->index(2, 0));
        EXPECT_FALSE(item->isEnabled());
        // Another column than before: it is the row that decides whether the item is enabled.
        book->Table()->setCurrentIndex(book->Table()->model()->index(1, 3));
        EXPECT_TRUE(item->isEnabled());
        OnNextModal<PupilCardWindow>([&](PupilCardWindow* card) {
            EXPECT_EQ(card->windowTitle(), QStringLiteral("Карточка ученика: Петров Пётр Ильич"));
            EXPECT_EQ(card->parentWidget(), book);
            carded = true;
            QTest::keyClick(card, Qt::Key_Escape);
        });
        // A window's shortcut reaches it only once it is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(book));
        QTest::keySequence(book->Table(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        EXPECT_TRUE(QTest::qWaitFor([&] { return carded; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == book; }));
        // Closes the gradebook once the card is gone.
        QTest::keyClick(book, Qt::Key_Escape);
    });
    // Called last because it returns only after the gradebook closes; the handlers do all their
    // work during this call, so the flag can be checked at once.
    ShowGradebook(&parent, fixture.Dirs(), Cp("5А"), Cp("Физика"));
    EXPECT_TRUE(carded);
}

} // namespace
