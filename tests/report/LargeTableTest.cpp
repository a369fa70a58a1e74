// A test of a hundred thousand people in the real report window: picked through the cascade, sorted, and
// scrolled to its end and back from the keyboard. A grid that made a widget per cell, or a step that grew
// with the square of the rows, would not finish within the test's time.
#include "report/ReportFrmUnt.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"
#include "ui/BusyScope.h"
#include "ui/DropDownList.h"
#include "ui/TextGrid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

using testkit::Person;

namespace {

constexpr int kPeople = 100000;

// "Ф" and five digits: in byte order the n-th surname is number n.
std::string Surname(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return std::string("Ф") + digits;
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

QString Shown(const TextGrid* grid, const QModelIndex& index) {
    return grid->model()->data(index, Qt::DisplayRole).toString();
}

} // namespace

TEST(LargeTable, AHundredThousandRowsAreShownSortedAndScrollToEitherEnd) {
    const testkit::TempDir tmp;
    const testkit::TreeWriter tree(tmp.Path());
    std::vector<TResultRec> people;
    people.reserve(kPeople);
    for (int i = 0; i < kPeople; ++i) {
        // A permutation of the numbers, so that the file is in no order at all.
        people.push_back(Person(Surname(static_cast<int>((i * 7919LL) % kPeople)), "Иван"));
    }
    tree.Results("5А", "Физика", "12.05.2004", people);
    TReportForm form(DataDirs::At(tmp.Path()));
    ShowAndActivate(form);
    TextGrid* grid = form.sg1;
    // While the rows are read the pointer says so and no handler runs; the grid is painted once they are in.
    std::vector<bool> busyWhileReading;
    QObject::connect(grid->model(), &QAbstractItemModel::modelAboutToBeReset, [&] {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        busyWhileReading.push_back(BusyScope::Active() && pointer != nullptr && pointer->shape() == Qt::WaitCursor);
    });
    PaintCounter paints(grid->viewport());
    int paintsWhenRead = -1;
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, [&] { paintsWhenRead = paints.count; });
    ChooseTest(form, QStringLiteral("5А"), QStringLiteral("Физика"), QStringLiteral("12.05.2004"));
    EXPECT_EQ(busyWhileReading, std::vector<bool>{true});
    EXPECT_FALSE(BusyScope::Active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_GE(paintsWhenRead, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > paintsWhenRead; }));

    ASSERT_EQ(grid->model()->rowCount(), kPeople);
    ClickInto(grid);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();

    const QModelIndex last = grid->currentIndex();
    EXPECT_EQ(last.row(), kPeople - 1);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    // What the viewport shows at its bottom is the last row, and the rows above it go down by one.
    const QRect shown = grid->visualRect(last);
    ASSERT_TRUE(grid->viewport()->rect().contains(shown.center()));
    EXPECT_EQ(grid->indexAt(shown.center()), last);
    const QModelIndex firstColumn = last.siblingAtColumn(0);
    EXPECT_EQ(Shown(grid, firstColumn), QString::fromUtf8(Surname(kPeople - 1)));
    EXPECT_EQ(Shown(grid, firstColumn.siblingAtRow(kPeople - 2)), QString::fromUtf8(Surname(kPeople - 2)));
    EXPECT_EQ(Shown(grid, grid->indexAt(QPoint(5, shown.top() - 1))), QString::fromUtf8(Surname(kPeople - 2)));

    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Shown(grid, grid->indexAt(QPoint(5, 5))), QString::fromUtf8(Surname(0)));
    // Every row is as high as the first, so the scroll range is the rows' height and nothing more.
    const int rowHeight = grid->rowHeight(0);
    EXPECT_EQ(grid->rowHeight(kPeople - 1), rowHeight);
    EXPECT_EQ(grid->verticalHeader()->length(), kPeople * rowHeight);
}
