/*
 * Works the context menu of the results grid on a live form, with clicks, keys and dialogs, and
 * checks what reaches the clipboard, the disk and the form. The fixture writes two tests into a
 * temporary data tree and shows a form over it; every case but the first then loads the test of
 * 12.05.2004. The dialogs are modal, so a case queues its answer with OnNextModal before sending
 * the shortcut, and nests a second answer for a box that opens on top. Keys need an active window,
 * which is why cases with several dialogs call Activate between them.
 */
#include "report/ReportFrmUnt.h"

#include "app/FeatureMenuItems.h"
#include "export/FileWrite.h"
#include "report/PrintPreviewDialog.h"
#include "report/ResultGridMenu.h"
#include "report/SaveResultsDialog.h"
#include "statistics/StatisticsDialog.h"
#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/NextModal.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

// GoogleTest builds a new fixture object for each test, so tree and form start afresh; only the
// items added in SetUpTestSuite are shared by the whole suite.
class ReportMenu : public ::testing::Test {
protected:
    // The menu as the program builds it.
    static void SetUpTestSuite() { AddFeatureMenuItems(); }

    // One date has two persons and the other none, which gives a filled table and an empty one
    // under the same subject. Абрамов is given only two names; his other values are defaults,
    // which the clipboard case expects as Петрович, 12:00:00, 10, 7 and 4.
    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004",
                     {Person("Петров", "Пётр", "Ильич", 45000.375, 10, 9, 5), Person("Абрамов", "=1+1")});
        tree.Results("5А", "Физика", "19.05.2004", {});
        ShowAndActivate(form);
    }

    // Joins text and state in one string, so a single list comparison checks both: a disabled copy
    // item reads "Копировать (disabled)".
    QStringList MenuItems() {
        QStringList items;
        for (const QAction* action : form.GridMenu().Menu().actions()) {
            items << action->text() + (action->isEnabled() ? "" : " (disabled)");
        }
        return items;
    }

    // Opens the context menu as the step does and closes it again with Esc.
    bool MenuOpensBy(const std::function<void()>& step) {
        // The step has to return while the menu is open, as the wait starts only afterwards. A
        // step that opens nothing costs the full two seconds.
        QMenu& menu = form.GridMenu().Menu();
        step();
        const bool opened = QTest::qWaitFor([&] { return menu.isVisible(); }, 2000);
        if (opened) {
            QTest::keyClick(&menu, Qt::Key_Escape);
            // The menu must be gone before the next call, which would otherwise see it still
            // visible and report an opening that never happened.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
        }
        return opened;
    }

    // Goes to the file's folder, types its name into the dialog's file name field and clicks "Save", as a user
    // does.
    static void EnterName(QFileDialog* dialog, const QString& path) {
        dialog->setDirectory(QFileInfo(path).absolutePath());
        TypeAndSave(dialog, QFileInfo(path).fileName());
    }
    static void TypeAndSave(QFileDialog* dialog, const QString& name) {
        // These are the object names Qt gives the widgets of its own file dialog, so the lookup
        // works only while the dialog is not the platform's native one. A failed ASSERT leaves
        // this function alone; the calling test goes on.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        // A click on Save can itself open a question or a warning, so the answer to that box must
        // be queued before this is called.
        buttons->button(QDialogButtonBox::Save)->click();
    }

    QString Folder() const { return QString::fromStdString(tmp.Path().string()); }

    // The order matters: tree and form are initialised from tmp's path, and on destruction the
    // form goes before the folder it reads.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

// The items in their order, each with its own shortcut: a shortcut given twice would work for neither.
TEST_F(ReportMenu, ListsEveryItemWithAShortcutOfItsOwn) {
    QStringList items;
    QSet<QString> shortcuts;
    for (const QAction* action : form.GridMenu().Menu().actions()) {
        // The text is in Qt's portable form, so it reads "Ctrl+C" whatever the language. An item
        // with no shortcut could pass the duplicate check once, but not the exact list below.
        const QString shortcut = action->shortcut().toString();
        items << action->text() + " " + shortcut;
        EXPECT_FALSE(shortcuts.contains(shortcut)) << shortcut.toStdString();
        shortcuts.insert(shortcut);
    }
    EXPECT_EQ(
        items,
        QStringList({"Копировать Ctrl+C", "Сохранить как… Ctrl+S", "Предварительный просмотр… Ctrl+Shift+O",
                     "Статистика… Ctrl+Shift+I", "Сводная ведомость… Ctrl+Shift+G", "Ход тестирования… Ctrl+Shift+L",
                     "Найти ученика… Ctrl+F", "Карточка ученика… Ctrl+Shift+K", "Сравнение классов… Ctrl+Shift+C"}));
}

TEST_F(ReportMenu, ItsItemsAreDisabledWhileTheTableHoldsNoDataRow) {
    const QStringList enabled = {"Копировать", "Сохранить как…", "Предварительный просмотр…", "Статистика…"};
    QStringList disabled;
    for (const QString& item : enabled) {
        disabled << item + " (disabled)";
    }
    // The items after these (the gradebook's) have rules of their own.
    const auto TableItems = [&] { return MenuItems().mid(0, enabled.size()); };
    // No test has been chosen yet, so there is nothing to copy, save, print or count.
    EXPECT_EQ(TableItems(), disabled);
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    EXPECT_EQ(TableItems(), enabled);
    PickItem(form.DateCB, "19.05.2004"); // an empty test
    EXPECT_EQ(TableItems(), disabled);
    PickItem(form.DateCB, "12.05.2004");
    EXPECT_EQ(TableItems(), enabled);
    PickItem(form.GroupCB, "5А"); // a new group pick resets the table
    EXPECT_EQ(TableItems(), disabled);
}

TEST_F(ReportMenu, OpensByRightClickMenuKeyAndShiftF10) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    ClickInto(form.sg1);
    EXPECT_TRUE(MenuOpensBy([&] {
        // The mouse event goes to the viewport, where a scroll area receives its mouse input,
        // while the keyboard event below goes to the grid itself.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                                form.sg1->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(form.sg1->viewport(), &click);
    }));
    EXPECT_TRUE(MenuOpensBy([&] {
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), form.sg1->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(form.sg1, &key);
    }));
    EXPECT_TRUE(MenuOpensBy([&] { QTest::keyClick(form.sg1, Qt::Key_F10, Qt::ShiftModifier); }));
    // F10 without Shift must not open the menu, so this line waits out the whole time limit.
    EXPECT_FALSE(MenuOpensBy([&] { QTest::keyClick(form.sg1, Qt::Key_F10); }));
}

TEST_F(ReportMenu, CtrlCCopiesTheGridInTheGridAndTheTextInAList) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    ClickInto(form.sg1);
    // With nothing selected the copy takes the whole table, header line included. The clipboard is
    // emptied next so that text left from before cannot pass the check.
    form.sg1->clearSelection();
    QApplication::clipboard()->clear();
    QTest::keyClick(form.sg1, Qt::Key_C, Qt::ControlModifier);
    // Model row 1 is Петров: SetUp writes him first, but the table shows Абрамов above him. His
    // time is taken from the cell, so the check is that the copy agrees with what is shown.
    const QString time = form.Grid().data(form.Grid().index(1, 3), Qt::DisplayRole).toString();
    EXPECT_EQ(QApplication::clipboard()->text(), "Фамилия\tИмя\tОтчество\tВремя\tВопросов\tВерных\tОценка\n"
                                                 "Абрамов\t=1+1\tПетрович\t12:00:00\t10\t7\t4\n"
                                                 "Петров\tПётр\tИльич\t" +
                                                     time + "\t10\t9\t5");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

    // The same keys must now reach the list's edit field; if the menu's shortcut took them, the
    // clipboard would still hold the table.
    ClickInto(form.GroupCB);
    form.GroupCB->lineEdit()->selectAll();
    QTest::keyClick(form.GroupCB->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "5А");
}

TEST_F(ReportMenu, SaveAsSuggestsTheLoadedTestAndWritesTheChosenFormat) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    ClickInto(form.GroupCB);
    ClickInto(form.sg1); // leaving the group list empties the subject and date lists
    // Makes sure the lists no longer name the test, so the suggested file name can only come from
    // the loaded one.
    ASSERT_EQ(form.SubjCB->currentText(), "");
    QString suggested;
    const QString target = Folder() + "/книга.xlsx";
    OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
        // Has to be read before EnterName puts another name in its place.
        suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectNameFilter("Книга Excel (*.xlsx)");
        // Typed without an extension: the chosen filter must turn "книга" into "книга.xlsx".
        EnterName(dialog, Folder() + "/книга");
    });
    // No wait follows, so the dialog and the save must both be over when keyClick returns.
    QTest::keyClick(form.sg1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(suggested, "5А Физика 12.05.2004.csv");
    ASSERT_TRUE(QFile::exists(target));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(2) == "PK"); // a zip: the readers' test reads it through
}

TEST_F(ReportMenu, AnExistingFileIsReplacedOnlyAfterTheDialogsConfirmation) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    const QString target = Folder() + "/итог.csv";
    // Refusal comes first, then consent; each pass writes the earlier content anew.
    for (const bool replace : {false, true}) {
        Activate(form); // offscreen, a closed dialog leaves no window active
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        earlier.write("earlier");
        earlier.close();
        QString question;
        OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
            OnNextModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace) {
                    // After a "No" the save dialog is back for another name, and has to be
                    // cancelled or the test would hang in it.
                    OnNextModal<SaveResultsDialog>([](SaveResultsDialog* again) { again->reject(); });
                }
            });
            EnterName(dialog, target);
        });
        QTest::keyClick(form.sg1, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(question.contains("итог.csv")) << "[" << question.toStdString() << "]";
        // Opens the path again, so what is read is whatever now lies on disk. A refused save must
        // leave the old bytes exactly as they were.
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray now = earlier.readAll();
        earlier.close();
        if (replace) {
            EXPECT_TRUE(now.contains("Петров")) << replace;
        } else {
            EXPECT_EQ(now, "earlier");
        }
    }
}

TEST_F(ReportMenu, AFileThatCannotBeWrittenIsAWarningNamingItAndTheReason) {
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    // An ordinary file standing where the second case needs a folder, so that the system refuses
    // the path with "Not a directory".
    QFile(Folder() + "/файл").open(QIODevice::WriteOnly);
    // As the program keeps its data folders from every write.
    const ProtectedFolder results(tmp.Path() / "Результаты");
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {
        {"Результаты/5А/итог.csv", "он лежит в папке данных «Результаты», а там программа ничего не записывает"},
        {"файл/итог.csv", "Not a directory"},
    };
    for (const auto& each : cases) {
        const QString target = Folder() + "/" + QString::fromUtf8(each.typed);
        QString warning;
        OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
            OnNextModal<QMessageBox>([&](QMessageBox* box) {
                warning = box->windowTitle() + ": " + box->text();
                box->buttons().front()->click();
            });
            EnterName(dialog, target);
        });
        QTest::keyClick(form.sg1, Qt::Key_S, Qt::ControlModifier);
        // Both the warning and the save dialog must be closed before the next case queues its
        // answers, or these could meet the wrong dialog.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        Activate(form);
        EXPECT_EQ(warning,
                  "Warning: Не удалось сохранить файл «" + target + "»: " + QString::fromUtf8(each.reason) + ".");
        EXPECT_FALSE(QFile::exists(target));
    }
}

// A dialog that a shortcut opens while the date list has the focus gives the focus back on closing; that
// is no entering, which would empty the date list.
TEST_F(ReportMenu, ClosingADialogIsNoEnteringOfTheListThatHadTheFocus) {
    struct Case {
        const char* name;
        QKeySequence shortcut;
        std::function<void()> answer;
    };
    // Each answer only queues what to do; the dialog appears later, when the loop sends the
    // shortcut.
    const Case cases[] = {
        {"save as, cancelled", QKeySequence(Qt::CTRL | Qt::Key_S),
         [] { OnNextModal<SaveResultsDialog>([](SaveResultsDialog* dialog) { dialog->reject(); }); }},
        {"save as, replacing", QKeySequence(Qt::CTRL | Qt::Key_S),
         [this] {
             // The file must exist already, otherwise no question about replacing it would come
             // up.
             QFile(Folder() + "/был.csv").open(QIODevice::WriteOnly);
             OnNextModal<SaveResultsDialog>([this](SaveResultsDialog* dialog) {
                 OnNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
                 EnterName(dialog, Folder() + "/был.csv");
             });
         }},
        {"save as, failing", QKeySequence(Qt::CTRL | Qt::Key_S),
         [this] {
             OnNextModal<SaveResultsDialog>([this](SaveResultsDialog* dialog) {
                 OnNextModal<QMessageBox>([](QMessageBox* box) { box->buttons().front()->click(); });
                 QFile(Folder() + "/файл").open(QIODevice::WriteOnly);
                 dialog->setDirectory(Folder());
                 TypeAndSave(dialog, "файл/итог.csv");
             });
         }},
        {"print preview", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
         [] {
             OnNextModal<PrintPreviewDialog>(
                 [](PrintPreviewDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
         }},
        {"statistics", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
         [] {
             OnNextModal<StatisticsDialog>([](StatisticsDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
         }},
    };
    ChooseTest(form, "5А", "Физика", "12.05.2004");
    for (const Case& c : cases) {
        // Each pass starts from here: the shortcut is sent to the date list, and the dialog has to
        // find the focus there to give it back.
        ASSERT_EQ(QApplication::focusWidget(), form.DateCB) << c.name;
        QSignalSpy entered(form.DateCB, &DropDownList::Entered);
        c.answer();
        QTest::keySequence(form.DateCB, c.shortcut);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; })) << c.name;
        Activate(form);
        EXPECT_EQ(entered.size(), 0) << c.name;
        EXPECT_EQ(form.DateCB->currentText(), "12.05.2004") << c.name;
        // Two dates and three rows are the state after loading: two persons and one row more. An
        // entering would have emptied the list.
        EXPECT_EQ(form.DateCB->count(), 2) << c.name;
        EXPECT_EQ(form.Grid().RowCount(), 3) << c.name;
        if (QApplication::focusWidget() != form.DateCB) {
            // Restores the focus the next pass asserts, with the reason Qt uses when a window
            // becomes active, so that this is no entering either.
            form.DateCB->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}
