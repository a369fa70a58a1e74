#include "ui/TextGridHeader.h"
#include "ui/TextGrid.h"

#include "testkit/Fixture.h"

#include <QApplication>
#include <QProxyStyle>
#include <gtest/gtest.h>

namespace {

// The application's style, counting how often a header's label is measured.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QApplication::style()->name()) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        measured += type == CT_HeaderSection ? 1 : 0;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int measured = 0;
};

// The sizes of the labels as Qt's own header measures them on the same model.
QSize StockSizeHint(TextGridModel& grid, const QFont& font) {
    QHeaderView stock(Qt::Horizontal);
    stock.setFont(font);
    stock.setModel(&grid);
    return stock.sizeHint();
}

} // namespace

// The labels' sizes are Qt's own whatever changes; a new table with the same labels measures none of them again.
TEST(TextGridHeader, KeepsTheSizesOfLabelsOnlyWhileLabelsFontAndStyleStay) {
    TextGridModel grid(3);
    auto setLabels = [&](const std::vector<std::string>& labels) {
        for (int col = 0; col < 3; ++col) {
            grid.SetCell(col, 0, testkit::Cp(labels[static_cast<std::size_t>(col)]));
        }
    };
    setLabels({"Фамилия", "Имя", "Оценка"});
    TextGrid view;
    auto* header = qobject_cast<TextGridHeader*>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);
    CountingStyle style;
    header->setStyle(&style);
    view.SetGridModel(&grid);
    EXPECT_EQ(header->sizeHint(), StockSizeHint(grid, header->font()));
    EXPECT_GT(style.measured, 0);

    style.measured = 0;
    {
        const TextGridModel::Batch newTable(grid);
        grid.SetRowCount(50);
    }
    EXPECT_EQ(header->sizeHint(), StockSizeHint(grid, header->font()));
    EXPECT_EQ(style.measured, 0) << "the same labels after a new table";

    setLabels({"Очень длинная фамилия ученика", "Имя", "Оценка"});
    EXPECT_EQ(header->sizeHint(), StockSizeHint(grid, header->font()));
    EXPECT_GT(style.measured, 0) << "a new label";

    QFont large = header->font();
    large.setPointSize(large.pointSize() * 3);
    style.measured = 0;
    header->setFont(large);
    EXPECT_EQ(header->sizeHint(), StockSizeHint(grid, large));
    EXPECT_GT(style.measured, 0) << "another font";

    header->setSortIndicatorShown(true);
    style.measured = 0;
    {
        const TextGridModel::Batch newTable(grid);
        grid.SetRowCount(20);
    }
    QHeaderView stock(Qt::Horizontal);
    stock.setFont(large);
    stock.setModel(&grid);
    stock.setSortIndicatorShown(true);
    EXPECT_EQ(header->sizeHint(), stock.sizeHint()) << "the sort indicator shown";
    EXPECT_GT(style.measured, 0) << "the sort indicator shown";

    // As QTableView's own header, a click on a label selects its column.
    EXPECT_TRUE(header->sectionsClickable());
}
