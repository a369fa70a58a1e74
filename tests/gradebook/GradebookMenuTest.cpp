/*
 * Drives the report form by picks, clicks and keys, and checks when the gradebook's menu item is
 * enabled, what the window shows, and what it copies and saves. Every test gets a fresh temporary
 * tree with three result files and a form of its own over it. The gradebook is modal, so its
 * checks are handed to OnNextModal before the key that opens it. The test then waits until the
 * checks have run and no modal window is left.
 */
#include "gradebook/GradebookWindow.h"

#include "app/FeatureMenuItems.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultGridMenu.h"
#include "report/SaveResultsDialog.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/NextModal.h"
#include "tests/support/Typing.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

class GradebookMenu : public ::testing::Test {
protected:
    // The menu as the program builds it.
    static void SetUpTestSuite() { AddFeatureMenuItems(); }

    // The form already exists here, as a member, but the files are written before it is shown. Two
    // dates of one subject give the gradebook two columns, with marks 5 and 3; the second subject
    // gives the list something else to pick.
    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004", {Person("Петров", "Пётр", "Ильич", 45000.375, 10, 9, 5)});
        tree.Results("5А", "Физика", "19.05.2004", {Person("Петров", "Пётр", "Ильич", 45000.375, 10, 6, 3)});
        tree.Results("5А", "История", "01.09.2004", {Person("Ильин")});
        ShowAndActivate(form);
    }

    // Finds the item by its exact caption, ellipsis included. ADD_FAILURE records the failure and
    // goes on, since the fatal macros of GoogleTest cannot be used in a function that returns a
    // value.
    QAction* Item() {
        for (QAction* action : form.GridMenu().Menu().actions()) {
            if (action->text() == QStringLiteral("Сводная ведомость…")) {
                return action;
            }
        }
        ADD_FAILURE() << "no gradebook item";
        return nullptr;
    }

    // Opens the gradebook by the shortcut from the focused control, lets `inside` look at it, closes it by Esc.
    void OpenAndLook(const std::function<void(GradebookWindow&)>& inside) {
        bool looked = false;
        // Set up before the key is sent, because a modal window may run an event loop of its own
        // and hold the sender until it is closed.
        OnNextModal<GradebookWindow>([&](GradebookWindow* window) {
            inside(*window);
            looked = true;
            QTest::keyClick(window, Qt::Key_Escape);
        });
        // Goes to the widget that has the focus, so the caller must have put the focus somewhere
        // in the form first.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
        // Without `looked` this would pass at once if the gradebook never opened, as there is no
        // modal window then either.
        EXPECT_TRUE(QTest::qWaitFor([&] { return looked && QApplication::activeModalWidget() == nullptr; }));
    }

    QString Folder() const { return QString::fromStdString(tmp.Path().string()); }

    // Declared first because the tree and the form take its path; being destroyed last, the
    // directory also outlives the form.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

TEST_F(GradebookMenu, EnabledWheneverGroupAndSubjectAreListedWhateverTheDatesAndTheTable) {
    // The steps run in order on the same form, each starting from the state the one before left,
    // so a step cannot be moved or removed alone.
    const struct {
        const char* step;
        std::function<void()> act;
        bool enabled;
    } steps[] = {
        {"nothing chosen", [] {}, false},
        {"a group picked, no subject", [&] { PickItem(form.GroupCB, "5А"); }, false},
        {"a subject picked, dates not listed, table empty",
         [&] {
             ClickInto(form.SubjCB);
             PickItem(form.SubjCB, "Физика");
         },
         true},
        {"a test loaded", [&] { ChooseTest(form, "5А", "Физика", "12.05.2004"); }, true},
        {"the subject text typed away from its item", [&] { TypeText(form.SubjCB, "x"); }, false},
        {"the subject picked again", [&] { PickItem(form.SubjCB, "История"); }, true},
        {"the group list left: subject and date emptied, the table kept",
         [&] {
             ClickInto(form.GroupCB);
             ClickInto(form.sg1);
         },
         false},
    };
    for (const auto& step : steps) {
        step.act();
        // The loop runs between two steps of a user; on the offscreen platform that can leave the window
        // inactive, where clicks would move the focus without telling.
        QCoreApplication::processEvents();
        Activate(form);
        EXPECT_EQ(Item()->isEnabled(), step.enabled) << step.step;
    }
}

TEST_F(GradebookMenu, OpensTheListsSubjectFromTheMenuByKeyboard) {
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, "5А");
    ClickInto(form.SubjCB);
    PickItem(form.SubjCB, "Физика");
    ClickInto(form.sg1);
    bool shown = false;
    // Armed before the menu opens, for the window appears inside the key click on the item.
    OnNextModal<GradebookWindow>([&](GradebookWindow* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Сводная ведомость: 5А, Физика"));
        EXPECT_EQ(window->parentWidget(), &form);
        // Columns 0 to 2 hold the three parts of the name, so the dates begin at column 3.
        EXPECT_EQ(window->Table()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("12.05.2004"));
        EXPECT_EQ(window->Table()->model()->index(0, 3).data().toString(), QStringLiteral("5"));
        EXPECT_EQ(window->Table()->model()->index(0, 4).data().toString(), QStringLiteral("3"));
        shown = true;
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Shift+F10 is the keyboard's way to a context menu, and the grid has the focus from the click
    // above.
    QTest::keyClick(form.sg1, Qt::Key_F10, Qt::ShiftModifier);
    QMenu& menu = form.GridMenu().Menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    // Highlights the item directly, so the test does not depend on its place in the menu; Return
    // then triggers it as a user would.
    menu.setActiveAction(Item());
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown && QApplication::activeModalWidget() == nullptr; }));
}

// Closing the gradebook gives the focus back to the list that had it: no entering, which would relist it.
TEST_F(GradebookMenu, ClosingItIsNoEnteringOfTheListThatHadTheFocus) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    for (DropDownList* list : {form.DateCB, form.SubjCB}) {
        ClickInto(list);
        if (list == form.SubjCB) {
            PickItem(list, "Физика"); // entering the list emptied it
        }
        Activate(form);
        ASSERT_EQ(QApplication::focusWidget(), list);
        const QString text = list->currentText();
        // Created after the list was entered by the click, so it counts just the entries caused by
        // opening and closing the gradebook.
        QSignalSpy entered(list, &DropDownList::Entered);
        OpenAndLook([](GradebookWindow&) {});
        Activate(form);
        EXPECT_EQ(entered.size(), 0);
        EXPECT_EQ(list->currentText(), text);
        // Two for both lists: the subject has two dates and the group has two subjects. A
        // relisting that emptied the list would show here.
        EXPECT_EQ(list->count(), 2);
    }
}

TEST_F(GradebookMenu, CopiesTheSelectedCellsOrTheWholeTable) {
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, "5А");
    ClickInto(form.SubjCB);
    PickItem(form.SubjCB, "Физика");
    OpenAndLook([](GradebookWindow& window) {
        // Emptied first, so that text left from an earlier copy cannot pass for this one.
        QApplication::clipboard()->clear();
        window.CopyButton()->click();
        const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        // One header line, one person and the total rows. A failed ASSERT leaves just this lambda,
        // so OpenAndLook still closes the window.
        ASSERT_EQ(lines.size(), 1 + 1 + GradebookModel::kTotalRows);
        EXPECT_EQ(lines[0], QStringLiteral("Фамилия\tИмя\tОтчество\t12.05.2004\t19.05.2004\tТестов\tСредний балл"));
        // The last two fields are the number of tests, 2, and the mean, (5 + 3) / 2 = 4.00.
        EXPECT_EQ(lines[1], QStringLiteral("Петров\tПётр\tИльич\t5\t3\t2\t4.00"));
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

        // Each test process has a clipboard of its own (offscreen); what could copy instead is the report
        // window's table, whose Ctrl+C answers while the focus is still there, before the gradebook is active.
        QTableView* table = window.Table();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        table->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table; }));
        // Two rows by two columns: the person's marks 5 and 3, and below them the first total row,
        // which counts one person on each date.
        table->selectionModel()->select(QItemSelection(table->model()->index(0, 3), table->model()->index(1, 4)),
                                        QItemSelectionModel::Select);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("5\t3\n1\t1"));
    });
}

TEST_F(GradebookMenu, SavesInTheFormatOfTheChosenNamesExtension) {
    ClickInto(form.GroupCB);
    PickItem(form.GroupCB, "5А");
    ClickInto(form.SubjCB);
    PickItem(form.SubjCB, "Физика");
    const struct {
        const char* typed;
        const char* filter; // chosen in the dialog first, or none
        const char* name;   // of the file written
        // The first bytes show the format actually written, whatever the name says: a UTF-8 byte
        // order mark, the zip signature that an XLSX file starts with, or the PDF header. In the
        // last case the typed name has no extension, so the chosen filter decides the format and
        // ".pdf" is added.
        QByteArray magic;
    } cases[] = {
        {"ведомость.csv", nullptr, "ведомость.csv", "\xEF\xBB\xBF"},
        {"ведомость.xlsx", nullptr, "ведомость.xlsx", "PK"},
        {"ведомость.pdf", nullptr, "ведомость.pdf", "%PDF"},
        {"без расширения", "Документ PDF, как при печати (*.pdf)", "без расширения.pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        Activate(form);
        ClickInto(form.sg1);
        QString suggested;
        OpenAndLook([&](GradebookWindow& window) {
            // Nested: the handler for the save dialog is set while the gradebook is open, before
            // Ctrl+S brings the dialog up.
            OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
                // Read before the name is typed over, and without its extension, so the check does
                // not depend on the format offered first.
                suggested = QFileInfo(dialog->selectedFiles().value(0)).completeBaseName();
                dialog->setDirectory(Folder());
                if (c.filter != nullptr) {
                    dialog->selectNameFilter(QString::fromUtf8(c.filter));
                }
                // The object names of Qt's own file dialog; a native dialog would have no such
                // child widgets.
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::fromUtf8(c.typed));
                dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
            });
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        });
        EXPECT_EQ(suggested, QStringLiteral("5А Физика сводная ведомость")) << c.name;
        QFile written(Folder() + "/" + QString::fromUtf8(c.name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(written.read(c.magic.size()), c.magic) << c.name;
    }
}
