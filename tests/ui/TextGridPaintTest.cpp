#include "ui/TextGrid.h"
#include "ui/TextGridDelegate.h"

#include "testkit/Fixture.h"
#include "tests/support/FormDriver.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The grid's own delegate, counting the cells it left to the stock one although they hold no line feed.
class WatchedDelegate : public TextGridDelegate {
public:
    using TextGridDelegate::TextGridDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool itself = PaintsItself(option, index);
        painted += itself ? 1 : 0;
        leftToStock += !itself && !index.data().toString().contains('\n') ? 1 : 0;
        TextGridDelegate::paint(painter, option, index);
    }
    mutable int painted = 0;
    mutable int leftToStock = 0;
};

// The width a line of text takes in the grid's font, as the cell's layout measures it.
qreal NaturalWidth(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.naturalTextWidth();
}

// The widget as its screen shows it, at the screen's device pixel ratio (ctest runs this at several).
QImage Render(QWidget& widget, const QRegion& region = {}) {
    const qreal ratio = widget.devicePixelRatioF();
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, {}, region);
    return image;
}

// Where two images first differ, with both saved as PNG files to look at; empty when they are the same.
std::string FirstDifference(const QImage& stock, const QImage& ours, const std::string& name) {
    if (stock == ours) {
        return {};
    }
    std::string where = "sizes " + std::to_string(stock.width()) + "x" + std::to_string(stock.height()) + " and " +
                        std::to_string(ours.width()) + "x" + std::to_string(ours.height());
    if (stock.size() == ours.size()) {
        for (int y = 0; y < stock.height() && where.front() == 's'; ++y) {
            for (int x = 0; x < stock.width(); ++x) {
                if (stock.pixel(x, y) != ours.pixel(x, y)) {
                    where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): stock " +
                            QColor::fromRgba(stock.pixel(x, y)).name(QColor::HexArgb).toStdString() + ", ours " +
                            QColor::fromRgba(ours.pixel(x, y)).name(QColor::HexArgb).toStdString();
                    break;
                }
            }
        }
    }
    // In the working directory, which ctest puts in the build tree: kept to look at, never elsewhere.
    QTemporaryDir dir(QDir::currentPath() + "/textgrid-paint-XXXXXX");
    dir.setAutoRemove(false);
    const QString base = dir.path() + "/" + QString::fromStdString(name).replace(' ', '-');
    stock.save(base + "-stock.png");
    ours.save(base + "-ours.png");
    return where + "; saved as " + (base + "-{stock,ours}.png").toStdString();
}

// A window holding the grid and another control to take the focus from it.
struct GridWindow {
    QWidget window;
    TextGrid* view = new TextGrid(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    TextGridModel grid{5};

    GridWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        layout->addWidget(elsewhere);
        window.resize(620, 300);
    }
};

// Paints the grid's cases once with the stock delegate and once with the grid's, under this style.
void ComparePaintingUnder(const QString& styleName) {
    SCOPED_TRACE(styleName.toStdString());
    GridWindow w;
    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    ASSERT_NE(style, nullptr) << styleName.toStdString();
    for (QWidget* widget : w.window.findChildren<QWidget*>()) {
        widget->setStyle(style.get());
    }
    ASSERT_NE(dynamic_cast<TextGridDelegate*>(w.view->itemDelegate()), nullptr) << "the grid paints with its own";
    const QFont font = w.view->font();
    const int margin = w.view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.view) + 1;
    const QString fitting = "Константинопольская";
    // The grid line takes the last pixel of a column.
    const int fitWidth = static_cast<int>(std::ceil(NaturalWidth(fitting, font))) + 2 * margin + 1;

    const std::vector<std::vector<std::string>> rows = {
        {"Фамилия", "Ровно", "Без пикселя", "Очень длинный заголовок столбца", "Mixed"},
        {"Иванов", "Константинопольская", "Константинопольская", "Александровна-Константинопольская", "Smith 12:30"},
        {"Smith", "", "Short", "Wolfeschlegelsteinhausenbergerdorff", "Ёжиков"},
        {"", "Ёж", "Константинопольская", "", "две\nстроки"},
        {"Петрова", "Константинопольская", "Ю", "Ъ", "0"},
    };
    w.grid.SetRowCount(40);
    for (int row = 0; row < w.grid.RowCount(); ++row) {
        const auto& cells = rows[static_cast<std::size_t>(row < 5 ? row : 1 + row % 4)];
        for (int col = 0; col < w.grid.ColCount(); ++col) {
            w.grid.SetCell(col, row, testkit::Cp(cells[static_cast<std::size_t>(col)]));
        }
    }
    w.view->SetGridModel(&w.grid);
    w.view->setColumnWidth(0, 90);
    w.view->setColumnWidth(1, fitWidth);
    w.view->setColumnWidth(2, fitWidth - 1);
    w.view->setColumnWidth(3, 120);
    w.view->setColumnWidth(4, 90);
    QWidget other;
    other.resize(100, 100);
    ShowAndActivate(other);
    ShowAndActivate(w.window);

    auto select = [&](int top, int left, int bottom, int right, int currentRow, int currentCol) {
        w.view->selectionModel()->setCurrentIndex(w.grid.index(currentRow, currentCol), QItemSelectionModel::NoUpdate);
        w.view->selectionModel()->select(QItemSelection(w.grid.index(top, left), w.grid.index(bottom, right)),
                                         QItemSelectionModel::ClearAndSelect);
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"plain rows, the focus elsewhere",
         [&] {
             w.elsewhere->setFocus();
             w.view->selectionModel()->clear();
         }},
        {"a range selected in the focused grid",
         [&] {
             w.view->setFocus();
             select(0, 0, 2, 3, 2, 3);
         }},
        {"the range with the focus elsewhere",
         [&] {
             w.elsewhere->setFocus();
             select(0, 0, 2, 3, 2, 3);
         }},
        {"the range in an inactive window",
         [&] {
             w.view->setFocus();
             select(0, 0, 2, 3, 2, 3);
             Activate(other);
         }},
        {"the current cell framed, nothing selected",
         [&] {
             Activate(w.window);
             w.view->setFocus();
             w.view->selectionModel()->clearSelection();
             w.view->selectionModel()->setCurrentIndex(w.grid.index(1, 2), QItemSelectionModel::NoUpdate);
         }},
        {"an empty current cell framed and selected",
         [&] {
             w.view->setFocus();
             select(1, 1, 1, 1, 1, 1);
         }},
        {"scrolled to the end, a too wide cell current and selected",
         [&] {
             w.view->setFocus();
             select(37, 3, 38, 4, 38, 3);
             w.view->scrollToBottom();
         }},
        {"three rows, fewer than the view holds",
         [&] {
             w.grid.SetRowCount(4);
             w.view->setFocus();
             select(1, 1, 2, 2, 2, 2);
         }},
    };

    auto* stock = new QStyledItemDelegate(w.view);
    auto* ours = new WatchedDelegate(w.view);
    QImage plain;
    // Besides the whole view, a repaint of two parts of it, one reaching past the last column and row.
    const QRegion part = QRegion(100, 40, 200, 60) + QRegion(w.view->width() - 150, w.view->height() - 70, 150, 70);
    for (const Case& c : cases) {
        c.arrange();
        QApplication::processEvents();
        // The stock look: Qt's delegate, and the grid lines drawn by QTableView with its own pen.
        w.view->setItemDelegate(stock);
        w.view->setGridStyle(Qt::SolidLine);
        const QImage stockImage = Render(*w.view);
        const QImage stockPart = Render(*w.view, part);
        w.view->setItemDelegate(ours);
        w.view->setGridStyle(Qt::NoPen);
        ours->painted = 0;
        const QImage ourImage = Render(*w.view);
        const QImage ourPart = Render(*w.view, part);
        const std::string name = styleName.toStdString() + " " + c.name;
        EXPECT_EQ(FirstDifference(stockImage, ourImage, name), "") << c.name;
        EXPECT_EQ(FirstDifference(stockPart, ourPart, name + " part"), "") << c.name;
        EXPECT_GT(ours->painted, 10) << c.name;
        EXPECT_EQ(ours->leftToStock, 0) << c.name;
        // Each arrangement shows on the screen, or comparing it would prove nothing.
        if (plain.isNull()) {
            plain = stockImage;
        } else {
            EXPECT_NE(stockImage, plain) << c.name;
        }
    }
}

} // namespace

// Both styles whose item drawing the grid's delegate takes over.
TEST(TextGridPaint, TheGridsDelegateDrawsEveryCellAsTheStockDelegateDoes) {
    for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
        ComparePaintingUnder(style);
    }
}

namespace {

// The widths a widget had whenever it was painted.
class PaintedWidths : public QObject {
public:
    explicit PaintedWidths(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<int> widths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            widths.push_back(static_cast<QWidget*>(watched)->width());
        }
        return false;
    }
};

} // namespace

TEST(TextGridPaint, ALoadedTableIsPaintedOnceWithItsScrollBar) {
    TextGridModel grid(3);
    TextGrid view;
    view.SetGridModel(&grid);
    view.resize(400, 200);
    ShowAndActivate(view);
    QTest::qWait(50);
    ASSERT_FALSE(view.verticalScrollBar()->isVisible());

    PaintedWidths painted(view.viewport());
    {
        const TextGridModel::Batch batch(grid);
        grid.SetRowCount(200);
        for (int row = 1; row < grid.RowCount(); ++row) {
            grid.SetCell(0, row, testkit::Cp("Иванов"));
        }
    }
    QTest::qWait(100);
    ASSERT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(painted.widths, std::vector<int>{view.viewport()->width()})
        << "the rows are painted once, beside the scroll bar the table needs";
}
