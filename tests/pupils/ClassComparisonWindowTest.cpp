/*
 * Drives the class comparison window as a user would: choose a group and subject in the report
 * form, press the shortcut in the grid, look at the modal window, close it with Esc. Each test
 * writes result files into a temporary folder, and OpenAndLook runs its checks while the window is
 * open. Modal windows hold up the code that opens them, so the handler for the next one is always
 * registered before the key or click that brings it up.
 */
#include "pupils/ClassComparisonWindow.h"

#include "app/FeatureMenuItems.h"
#include "report/ReportFrmUnt.h"
#include "report/ResultGridMenu.h"
#include "report/SaveResultsDialog.h"
#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "tests/support/NextModal.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

TResultRec Marked(const char* surname, std::uint8_t mark) {
    return Person(surname, "Иван", "Петрович", 45000.5, 10, 7, mark);
}

// The report window as the program makes it, over two groups with physics.
class ClassComparisonWindowTest : public ::testing::Test {
protected:
    // Runs once, before the first form of the suite is constructed, so that the forms' grid menus
    // have the item.
    static void SetUpTestSuite() { AddFeatureMenuItems(); }

    void SetUp() override {
        tree.Results("5А", "Физика", "12.05.2004", {Marked("Петров", 5), Marked("Абрамов", 4)});
        tree.Results("5Б", "Физика", "12.05.2004", {Marked("Сидоров", 3)});
        auto cut = testkit::TreeWriter::Concat({Marked("Сидоров", 4)});
        // The file's only record is cut, so no whole record is left: it gives a warning but no
        // mark.
        cut.resize(cut.size() - 50);
        testkit::TreeWriter::WriteBytes(tree.Subject("5Б", "Физика") / "19.05.2004.res", cut);
        tree.Results("5Б", "История", "12.05.2004", {Marked("Сидоров", 2)});
        // The form is constructed as a member, before these files exist, and is shown only once
        // they are in place.
        ShowAndActivate(form);
    }

    QAction* Item() {
        for (QAction* action : form.GridMenu().Menu().actions()) {
            // Found by its caption, so the text here has to follow the menu's.
            if (action->text() == QStringLiteral("Сравнение классов…")) {
                return action;
            }
        }
        ADD_FAILURE() << "no comparison item";
        return nullptr;
    }

    // Opens the comparison by its shortcut from the grid, lets `inside` look at it, closes it by Esc.
    void OpenAndLook(const std::function<void(ClassComparisonWindow&)>& inside) {
        // Set by the handler, so a shortcut that opens no window fails the test instead of
        // skipping its checks unnoticed.
        bool looked = false;
        OnNextModal<ClassComparisonWindow>([&](ClassComparisonWindow* window) {
            inside(*window);
            looked = true;
            QTest::keyClick(window, Qt::Key_Escape);
        });
        // A modal window from an earlier call may have taken the activation; the form needs it
        // back for the click and the shortcut to reach the grid.
        Activate(form);
        ClickInto(form.sg1);
        QTest::keySequence(form.sg1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        // Waits for the window to be gone as well as seen. The handler refers to locals of this
        // function, and a second call has to start without a modal window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return looked && QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(looked);
    }

    void ChooseSubject(const QString& group, const QString& subject) {
        ClickInto(form.GroupCB);
        PickItem(form.GroupCB, group);
        ClickInto(form.SubjCB);
        PickItem(form.SubjCB, subject);
        // Lets events queued by the two choices run before the caller looks at the menu item.
        QCoreApplication::processEvents();
    }

    static QStringList Groups(const QTableView& table) {
        QStringList groups;
        for (int row = 0; row < table.model()->rowCount(); ++row) {
            groups << table.model()->index(row, 0).data().toString();
        }
        return groups;
    }

    static QStringList Headers(const QTableView& table) {
        QStringList headers;
        for (int col = 0; col < table.model()->columnCount(); ++col) {
            headers << table.model()->headerData(col, Qt::Horizontal).toString();
        }
        return headers;
    }

    QString Folder() const { return QString::fromStdString(tmp.Path().string()); }

    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    // Declared last and so destroyed first, while the folder it was given still exists.
    TReportForm form{DataDirs::At(tmp.Path())};
};

} // namespace

TEST_F(ClassComparisonWindowTest, OpensForTheListedSubjectInEveryGroupThatHasIt) {
    // With no subject chosen there is nothing to compare, so the item is off.
    EXPECT_FALSE(Item()->isEnabled());
    // The choice of 5Б only supplies the subject: 5А is expected in the table as well.
    ChooseSubject("5Б", "Физика");
    EXPECT_TRUE(Item()->isEnabled());
    OpenAndLook([&](ClassComparisonWindow& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Сравнение классов: Физика"));
        EXPECT_EQ(window.parentWidget(), &form);
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(QApplication::focusWidget(), window.Table());
        // The marks 3, 4 and 5 come from physics alone; the 2 that Сидоров got in history brings
        // no column. The one date column is the day both groups share.
        EXPECT_EQ(Headers(*window.Table()), QStringList({"Группа", "Человек", "Тестов", "Средняя оценка", "Оценка 3",
                                                         "Оценка 4", "Оценка 5", "Средняя оценка 12.05.2004"}));
        EXPECT_EQ(Groups(*window.Table()), QStringList({"5А", "5Б"}));
        // The file cut short is named, group first.
        EXPECT_TRUE(window.Warnings()->toPlainText().startsWith(QStringLiteral("5Б, 19.05.2004: файл прочитан")))
            << window.Warnings()->toPlainText().toStdString();
        EXPECT_TRUE(window.Warnings()->isVisible());
    });
}

TEST_F(ClassComparisonWindowTest, ReadsTheFilesAsTheyAreWhenItOpens) {
    ChooseSubject("5А", "Физика");
    OpenAndLook([](ClassComparisonWindow& window) { EXPECT_EQ(Groups(*window.Table()), QStringList({"5А", "5Б"})); });
    // Added between two openings without choosing the subject again, so 5В can appear only if the
    // files are read anew.
    tree.Results("5В", "Физика", "12.05.2004", {Marked("Орлов", 5)});
    OpenAndLook([](ClassComparisonWindow& window) {
        EXPECT_EQ(Groups(*window.Table()), QStringList({"5А", "5Б", "5В"}));
    });
}

TEST_F(ClassComparisonWindowTest, CopiesTheSelectedCellsOrTheWholeTableAndSavesTheChosenFormat) {
    ChooseSubject("5А", "Физика");
    OpenAndLook([&](ClassComparisonWindow& window) {
        // Cleared first, so that text left from before cannot pass for a copy.
        QApplication::clipboard()->clear();
        // With no cells selected the button copies the whole table, headers included, with tabs
        // between cells. The row of 5А holds the marks 5 and 4, hence the mean 4.50.
        window.CopyButton()->click();
        const QStringList lines = QApplication::clipboard()->text().split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("Группа\tЧеловек\tТестов\tСредняя оценка\tОценка 3\tОценка 4\t"
                                                 "Оценка 5\tСредняя оценка 12.05.2004"));
        EXPECT_EQ(lines.value(1), QStringLiteral("5А\t2\t1\t4.50\t0\t1\t1\t4.50"));
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

        QTableView* table = window.Table();
        // Selects the mean column in both rows; a copied selection comes without headers, one row
        // per line.
        table->selectionModel()->select(QItemSelection(table->model()->index(0, 3), table->model()->index(1, 3)),
                                        QItemSelectionModel::Select);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4.50\n3.00"));

        QString suggested;
        OnNextModal<SaveResultsDialog>([&](SaveResultsDialog* dialog) {
            // Read before the test types its own name over the suggestion. Any extension is
            // dropped, so the check does not depend on the preselected format.
            suggested = QFileInfo(dialog->selectedFiles().value(0)).completeBaseName();
            // Keeps the saved file inside the temporary folder, where it is looked for below.
            dialog->setDirectory(Folder());
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("сравнение.xlsx"));
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
        });
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        // Still empty if the save dialog never came up, so this fails in that case too.
        EXPECT_EQ(suggested, QStringLiteral("Физика сравнение классов"));
    });
    QFile written(Folder() + QStringLiteral("/сравнение.xlsx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive, and those begin with the letters PK; it shows that the typed
    // extension led to a real spreadsheet and not to text.
    EXPECT_EQ(written.read(2), QByteArray("PK"));
}
