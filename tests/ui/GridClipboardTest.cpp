/*
 * Checks what a copied table turns into, first as clipboard data built from a selection, then by
 * driving a shown grid with mouse and keys. Both tests start from the same small table and compare
 * whole strings, so each separator and escape counts. The second test takes the text of the entire
 * table before any input and compares it again after the keys and clicks, which would reveal a
 * cell edited on the way.
 */
#include "ui/GridClipboard.h"
#include "ui/TextGrid.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TextGridModel> Table() {
    auto grid = std::make_unique<TextGridModel>(3);
    grid->SetRowCount(3);
    // Row 0 becomes the header, so the model index (0, 2) used below is the "5" of the second line
    // here.
    const char* const cells[3][3] = {
        {"Фамилия", "Имя", "Оценка"}, {"Иванов", "<b>&", "5"}, {"Пётр\tПервый", "две\nстроки", "4"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            grid->SetCell(col, row, testkit::Cp(cells[row][col]));
        }
    }
    return grid;
}

} // namespace

TEST(GridClipboard, TextAndHtmlOfTheSelectionOrOfTheWholeTable) {
    const auto grid = Table();
    struct Case {
        const char* name;
        QItemSelection selection;
        QString text;
        QString html;
    };
    // In the text a tab or line feed inside a cell becomes a space, because those characters
    // divide cells and rows there. The HTML keeps them and escapes angle brackets and ampersands
    // instead. The header comes along only in the case without a selection.
    const Case cases[] = {
        {"nothing selected: the whole table under its header",
         {},
         "Фамилия\tИмя\tОценка\nИванов\t<b>&\t5\nПётр Первый\tдве строки\t4",
         "<meta charset=\"utf-8\"><table>\n<tr><th>Фамилия</th><th>Имя</th><th>Оценка</th></tr>\n"
         "<tr><td>Иванов</td><td>&lt;b&gt;&amp;</td><td>5</td></tr>\n"
         "<tr><td>Пётр\tПервый</td><td>две\nстроки</td><td>4</td></tr>\n</table>\n"},
        {"one cell", QItemSelection(grid->index(0, 2), grid->index(0, 2)), "5",
         "<meta charset=\"utf-8\"><table>\n<tr><td>5</td></tr>\n</table>\n"},
        {"a range", QItemSelection(grid->index(0, 0), grid->index(1, 1)), "Иванов\t<b>&\nПётр Первый\tдве строки",
         "<meta charset=\"utf-8\"><table>\n<tr><td>Иванов</td><td>&lt;b&gt;&amp;</td></tr>\n"
         "<tr><td>Пётр\tПервый</td><td>две\nстроки</td></tr>\n</table>\n"},
    };
    for (const Case& c : cases) {
        const auto data = GridMimeData(*grid, c.selection);
        EXPECT_EQ(data->text(), c.text) << c.name;
        EXPECT_EQ(data->html(), c.html) << c.name;
    }
}

TEST(TextGrid, SelectingByMouseKeysOrCtrlANeverChangesACellAndCopiesWhatIsSelected) {
    const auto grid = Table();
    TextGrid view;
    view.SetGridModel(grid.get());
    view.resize(400, 200);
    ShowAndActivate(view);
    const auto before = GridMimeData(*grid, {})->text();

    // The click anchors the selection at (0, 0); Shift with Right and then Down stretches it to
    // (1, 1), four cells.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(grid->index(0, 0)).center());
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    view.CopyCells();
    EXPECT_EQ(QApplication::clipboard()->text(), "Иванов\t<b>&\nПётр Первый\tдве строки");
    for (const int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2, Qt::Key_Return, Qt::Key_X, Qt::Key_Space}) {
        QTest::keyClick(&view, static_cast<Qt::Key>(key));
    }
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(grid->index(1, 1)).center());
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    // Two model rows of three columns: the header is no part of the selection.
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 6);
    EXPECT_EQ(GridMimeData(*grid, {})->text(), before);

    // Ctrl+C alone is left to the window's copy action: the view's own copy of one cell never runs.
    QApplication::clipboard()->setText("kept");
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}
