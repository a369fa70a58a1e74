/*
 * Opens the modal gradebook window over result files written to a temporary directory and checks
 * its table, warnings, legend colours and keyboard travel. A test has to lay out its files first,
 * since ShowGradebook does not return until the window is closed. The checks therefore run inside
 * that call, from a zero timer queued by WhileShown, which ends by sending Esc. The directory, the
 * writer and the DataDirs in the fixture all stand on the same temporary path.
 */
#include "gradebook/GradebookWindow.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testkit::Cp;
using testkit::Person;

namespace {

class GradebookWindowTest : public ::testing::Test {
protected:
    // Opens the gradebook over a parent window as the program does, lets `inside` look at it while it is
    // shown, then closes it with Esc.
    template <class Inside> void WhileShown(Inside inside) {
        QWidget parent;
        ShowAndActivate(parent);
        // Tells a run whose checks were carried out from one where the timer never fired or found
        // another window; without it such a run would pass having checked nothing.
        bool looked = false;
        // Queued before ShowGradebook, because nothing after that call runs while the window is
        // up. The timer fires once the window's own event loop turns.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<GradebookWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->parentWidget(), &parent);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            inside(*window);
            // A failed ASSERT within `inside` returns from that callable alone, so control still
            // comes here and the Esc below still closes the window.
            looked = true;
            QTest::keyClick(window, Qt::Key_Escape);
        });
        ShowGradebook(&parent, dirs, Cp("5А"), Cp("Физика"));
        EXPECT_TRUE(looked);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // Declared first because `tree` and `dirs` are built from its path; being destroyed last, it
    // also outlives them.
    testkit::TempDir tmp;
    testkit::TreeWriter tree{tmp.Path()};
    DataDirs dirs = DataDirs::At(tmp.Path());
};

TEST_F(GradebookWindowTest, ShowsTheTableTheLegendAndALineForEachFailedFile) {
    tree.Results("5А", "Физика", "2.09.2024", {Person("Петров"), Person("Абрамов")});
    auto bytes = testkit::TreeWriter::Concat({Person("Ильин")});
    // One record takes 120 bytes, so growing the array to 200 leaves one whole record and 80 zero
    // bytes, too few for a second. Ильин is still read, yet the file counts as failed.
    bytes.resize(200);
    testkit::TreeWriter::WriteBytes(tree.Subject("5А", "Физика") / "9.09.2024.res", bytes);
    // A directory among the result files cannot be opened as a file, which gives the second
    // warning line.
    fs::create_directory(tree.Subject("5А", "Физика") / "итог");

    WhileShown([](GradebookWindow& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Сводная ведомость: 5А, Физика"));
        EXPECT_TRUE(window.isModal());
        QTableView* table = window.Table();
        EXPECT_EQ(QApplication::focusWidget(), table);
        // Петров and Абрамов come from the first file and Ильин from the whole record of the
        // damaged one.
        EXPECT_EQ(table->model()->rowCount(), 3 + GradebookModel::kTotalRows);
        // Column 3 holds the first test and column 4 the second, the damaged file; the star in its
        // header marks it.
        EXPECT_EQ(table->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("9.09.2024 *"));
        EXPECT_TRUE(window.Warnings()->isVisible());
        EXPECT_EQ(window.Warnings()->toPlainText().split(u'\n').size(), 2);
        EXPECT_TRUE(window.Warnings()->toPlainText().contains(QStringLiteral("итог: ошибка открытия файла")));
        int swatches = 0;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            swatches += label->accessibleName().startsWith(QStringLiteral("цвет оценки")) ? 1 : 0;
        }
        EXPECT_EQ(swatches, static_cast<int>(GradebookModel::Legend().size()));
        // Every column is wide enough for its header.
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QString header = table->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(table->columnWidth(column), table->fontMetrics().horizontalAdvance(header)) << column;
        }
    });
}

TEST_F(GradebookWindowTest, NoWarningLinesWhenEveryFileIsRead) {
    tree.Results("5А", "Физика", "2.09.2024", {Person("Петров")});
    WhileShown([](GradebookWindow& window) {
        EXPECT_FALSE(window.Warnings()->isVisible());
        EXPECT_EQ(window.Table()->model()->columnCount(),
                  GradebookModel::kNameColumns + 1 + GradebookModel::kTotalColumns);
    });
}

TEST_F(GradebookWindowTest, ALargeTableIsWalkedToItsFarCornerByKeyboard) {
    std::vector<TResultRec> people;
    for (int i = 0; i < 500; ++i) {
        people.push_back(Person("Фамилия" + std::to_string(i)));
    }
    for (int test = 1; test <= 300; ++test) {
        // An odd test starts from the second person, an even one from the first: t1 has 499
        // records, t2 has 500. The first person is still in the table, through the even tests, so
        // it has 500 rows of people.
        tree.Results("5А", "Физика", "t" + std::to_string(test),
                     std::vector<TResultRec>(people.begin() + test % 2, people.end()));
    }
    WhileShown([](GradebookWindow& window) {
        QTableView* table = window.Table();
        ASSERT_EQ(table->model()->rowCount(), 500 + GradebookModel::kTotalRows);
        ASSERT_EQ(table->model()->columnCount(), GradebookModel::kNameColumns + 300 + GradebookModel::kTotalColumns);
        // Ctrl+End moves on from the current cell, so the walk is given a known start at the
        // opposite corner.
        table->setCurrentIndex(table->model()->index(0, 0));
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        const QModelIndex corner = table->currentIndex();
        EXPECT_EQ(corner.row(), table->model()->rowCount() - 1);
        EXPECT_EQ(corner.column(), table->model()->columnCount() - 1);
        // It is enough that part of the corner cell shows, as the cell may be cut by the
        // viewport's edge.
        EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(corner)));
        // Every other test was taken by all 500, the rest by 499.
        EXPECT_EQ(table->model()->index(500, 3).data().toString(), QStringLiteral("499"));
        EXPECT_EQ(table->model()->index(500, 4).data().toString(), QStringLiteral("500"));
    });
}

} // namespace
