/*
 * Paints the same things with TextGridStyle and with the style it stands in for, and compares the
 * images pixel by pixel. Rows of a table become style options, which both styles draw over one
 * speckled background at four device pixel ratios. TextGridStyle::Bands is asked apart from the
 * painting, since equal images alone would not show that a bar was split. The other tests cover a
 * live grid's scroll bar and the row panel behind cells. A QApplication must exist, as palettes
 * and widgets depend on it.
 */
#include "ui/TextGridStyle.h"
#include "ui/TextGrid.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A vertical scroll bar: its size, range and page, value, and what else differs in its option.
struct Bar {
    const char* name;
    QSize size;
    int maximum;
    int pageStep;
    int value;
    // Does nothing by default, so a row can leave it out. OptionFor calls it unchecked, so it must
    // not be null.
    void (*arrange)(QStyleOptionSlider&) = [](QStyleOptionSlider&) {};
};

QStyleOptionSlider OptionFor(const Bar& bar) {
    QStyleOptionSlider option;
    option.palette = QApplication::palette();
    option.direction = Qt::LeftToRight;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.orientation = Qt::Vertical;
    option.rect = QRect(QPoint(0, 0), bar.size);
    option.minimum = 0;
    option.maximum = bar.maximum;
    option.pageStep = bar.pageStep;
    option.singleStep = 1;
    option.sliderPosition = bar.value;
    option.sliderValue = bar.value;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    bar.arrange(option);
    return option;
}

// The device pixel ratios of the screens the grid is tested for.
constexpr qreal kRatios[] = {1, 1.25, 1.5, 2};

// An image for `logical` pixels at a device pixel ratio.
QImage ImageAt(const QSize& logical, qreal ratio) {
    // Rounded to whole device pixels: 34 by 443 at ratio 1.25 is 42.5 by 553.75, which becomes 43
    // by 554.
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The bar drawn by a style over a speckled background at a device pixel ratio, at an offset, through a painter set
// up by arrange, and cut at the bar's edges as its widget's paint is.
QImage Paint(const QStyle& style, const QStyleOptionSlider& option, const std::function<void(QPainter&)>& arrange,
             qreal ratio = 1) {
    QWidget widget;
    widget.resize(option.rect.size());
    QImage image = ImageAt(option.rect.size() + QSize(20, 20), ratio);
    // Width and height count device pixels here. One pixel in five along a row is translucent, so
    // a difference in blending, or a spot that one style leaves unpainted, shows in the
    // comparison.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, (x * 7 + y * 13) % 5 == 0 ? qRgba(0, 0, 80, 80) : qRgb(250, 240, 200));
        }
    }
    QPainter painter(&image);
    arrange(painter);
    // Set after arrange, so the clip moves and scales with the bar.
    painter.setClipRect(option.rect);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &widget);
    return image;
}

// One palette, whose disabled button colour is its own.
const QPalette& OwnDisabledColours() {
    // Built on first use, because kBars is set up before main, when there is no application
    // palette yet. Only the Disabled group changes, so an enabled bar keeps its usual button
    // colour.
    static const QPalette palette = [] {
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Disabled, QPalette::Button, QColor(40, 90, 40));
        return p;
    }();
    return palette;
}

void PressSlider(QStyleOptionSlider& o) {
    o.activeSubControls = QStyle::SC_ScrollBarSlider;
    o.state |= QStyle::State_Sunken;
}
void HoverLowerArrow(QStyleOptionSlider& o) {
    o.activeSubControls = QStyle::SC_ScrollBarAddLine;
    o.state |= QStyle::State_MouseOver;
}
// Clears the state flag and leaves the palette's current colour group alone.
// ShowOwnDisabledColours does the reverse, so each sign of a disabled bar is tried by itself.
void Disable(QStyleOptionSlider& o) {
    o.state &= ~QStyle::State_Enabled;
}
void Deactivate(QStyleOptionSlider& o) {
    o.state &= ~QStyle::State_Active;
}
void ColourButtons(QStyleOptionSlider& o) {
    o.palette.setColor(QPalette::Button, QColor(200, 120, 40));
}
void UseOwnDisabledColours(QStyleOptionSlider& o) {
    o.palette = OwnDisabledColours();
}
// Differs from UseOwnDisabledColours only in the current colour group: a style that kept pictures
// by palette and forgot the group would paint one bar as the other.
void ShowOwnDisabledColours(QStyleOptionSlider& o) {
    o.palette = OwnDisabledColours();
    o.palette.setCurrentColorGroup(QPalette::Disabled);
}

// The rows with an arrange function share one bar at value 300, so a failure there points to what
// the function changed. With a range of 4 and a page of 17 the slider takes 17/21 of the groove,
// about 81 per cent. The first row is used again below as the tall bar, so it must stay one that
// is painted in bands.
const Bar kBars[] = {
    {"a long table's bar at the top", {14, 423}, 976, 17, 0},
    {"in the middle", {14, 423}, 976, 17, 480},
    {"at the end", {14, 423}, 976, 17, 976},
    {"a slider longer than a band", {14, 423}, 4, 17, 2},
    {"not a whole band at the end", {16, 1001}, 300, 40, 123},
    {"the slider pressed", {14, 423}, 976, 17, 300, PressSlider},
    {"the pointer over the lower arrow", {14, 423}, 976, 17, 300, HoverLowerArrow},
    {"disabled", {14, 423}, 976, 17, 300, Disable},
    {"an inactive window", {14, 423}, 976, 17, 300, Deactivate},
    {"another button colour", {14, 423}, 976, 17, 300, ColourButtons},
    {"a palette with disabled colours of its own", {14, 423}, 976, 17, 300, UseOwnDisabledColours},
    {"that palette shown disabled", {14, 423}, 976, 17, 300, ShowOwnDisabledColours},
    {"a wider bar", {15, 423}, 976, 17, 300},
};

} // namespace

// Every pixel as the style paints the bar whole, at every ratio, for bars painted in several bands and at an
// offset; a bar that is short, or a painter that scales, is left to the style whole.
TEST(TextGridStyle, PaintsEveryBarAsItsStyleDoes) {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
    // One object serves all the bars and ratios, so anything it wrongly carried over from one bar
    // would show as a difference in a later one.
    const std::unique_ptr<QStyle> banded(TextGridStyle::Create("Fusion", nullptr));
    ASSERT_NE(banded, nullptr);
    for (const qreal ratio : kRatios) {
        // Whole device pixels at every ratio; the second one device pixel higher.
        const auto offset = [](QPainter& p) { p.translate(8, 12); };
        // One device pixel is 1 / ratio logical ones: at 1.25 that is 0.8, so the bar starts at
        // 11.2 * 1.25 = 14 device pixels instead of 15.
        const auto higher = [ratio](QPainter& p) { p.translate(8, 12 - 1 / ratio); };
        for (const Bar& bar : kBars) {
            SCOPED_TRACE("ratio " + std::to_string(ratio) + ": " + bar.name);
            const QStyleOptionSlider option = OptionFor(bar);
            QImage probe = ImageAt({1, 1}, ratio);
            QPainter probePainter(&probe);
            offset(probePainter);
            QWidget widget;
            widget.resize(option.rect.size());
            // If the bar were left to the style whole, the images would match without testing the
            // bands. The widget has exactly the option's size, because Bands answers 1 for a part
            // of a widget.
            EXPECT_GT(TextGridStyle::Bands(option, probePainter, &widget), 3);
            const QImage ours = Paint(*banded, option, offset, ratio);
            const QImage theirs = Paint(*plain, option, offset, ratio);
            // n runs on over all the rows, so at most five differing pixels are listed for each
            // bar.
            for (int y = 0, n = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x)
                    if (ours.pixel(x, y) != theirs.pixel(x, y) && n++ < 5)
                        ADD_FAILURE() << x << "," << y << " " << std::hex << ours.pixel(x, y) << " "
                                      << theirs.pixel(x, y);
            EXPECT_TRUE(ours == theirs);
            EXPECT_FALSE(ours == Paint(*plain, option, higher, ratio))
                << "a bar one pixel higher must differ, or the comparison proves nothing";
        }
    }
    const QStyleOptionSlider shortBar = OptionFor({"short", {14, 95}, 100, 10, 5});
    const QStyleOptionSlider tall = OptionFor(kBars[0]);
    QWidget shortWidget;
    shortWidget.resize(shortBar.rect.size());
    QWidget tallWidget;
    tallWidget.resize(tall.rect.size());
    QWidget wider;
    wider.resize(tall.rect.size() + QSize(1, 0));
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    EXPECT_EQ(TextGridStyle::Bands(shortBar, painter, &shortWidget), 1);
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, &wider), 1) << "a part of a widget";
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, nullptr), 1) << "no widget";
    QStyleOptionSlider horizontal = tall;
    horizontal.orientation = Qt::Horizontal;
    // Turned along with the orientation, to 423 by 14, and the widget is sized to match, so that
    // only the orientation rules out bands.
    horizontal.rect = horizontal.rect.transposed();
    QWidget wide;
    wide.resize(horizontal.rect.size());
    EXPECT_EQ(TextGridStyle::Bands(horizontal, painter, &wide), 1) << "horizontal";
    painter.translate(0.5, 0);
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, &tallWidget), 1) << "between pixels";
    painter.resetTransform();
    painter.scale(2, 2);
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, &tallWidget), 1) << "scaled";
    // A painter cannot begin on a second image while it is active on the first.
    painter.end();
    QImage atRatio = ImageAt({1, 1}, 1.5);
    painter.begin(&atRatio);
    // One logical pixel at ratio 1.5 is 1.5 device pixels, so the bar's edge falls between two of
    // them.
    painter.translate(1, 0);
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, &tallWidget), 1) << "between device pixels at ratio 1.5";
    painter.resetTransform();
    // This scale comes on top of the image's ratio: 1.5 * 1.5 = 2.25 device pixels to a logical
    // one, although the scale by itself equals the ratio.
    painter.scale(1.5, 1.5);
    EXPECT_EQ(TextGridStyle::Bands(tall, painter, &tallWidget), 1) << "scaled beyond the ratio";
    painter.end();
    const auto scaled = [](QPainter& p) { p.scale(1.5, 1.5); };
    EXPECT_TRUE(Paint(*banded, tall, scaled) == Paint(*plain, tall, scaled));
    // Create can refuse a style by returning null, so its result has to be checked before use.
    EXPECT_EQ(TextGridStyle::Create("Windows", nullptr), nullptr);
}

// The grid and its scroll bar paint with the grid's style, and the bar looks as the application's style paints it.
TEST(TextGridStyle, TheGridsScrollBarLooksAsTheApplicationsStyleDraws) {
    TextGridModel grid(3);
    grid.SetRowCount(1000);
    TextGrid view;
    view.SetGridModel(&grid);
    view.resize(300, 425);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Without this the comparison below could set the application's style against itself.
    ASSERT_NE(qobject_cast<TextGridStyle*>(bar->style()), nullptr);
    ASSERT_EQ(view.style(), bar->style());
    bar->setValue(200);
    // At the screen's own ratio (ctest runs this at several).
    const qreal ratio = bar->devicePixelRatioF();
    QImage ours = ImageAt(bar->size(), ratio);
    bar->render(&ours);
    bar->setStyle(QApplication::style());
    QImage plain = ImageAt(bar->size(), ratio);
    bar->render(&plain);
    EXPECT_TRUE(ours == plain);
}

// The row panel QTableView asks for behind every cell: nothing unless selected or alternate, as the style has it.
TEST(TextGridStyle, PaintsTheRowPanelAsItsStyleDoes) {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create("Fusion"));
    const std::unique_ptr<QStyle> ours(TextGridStyle::Create("Fusion", nullptr));
    using Feature = QStyleOptionViewItem::ViewItemFeature;
    const struct {
        const char* name;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        bool drawn;
    } rows[] = {
        {"plain", QStyle::State_Enabled | QStyle::State_Active, {}, false},
        {"plain, inactive", QStyle::State_Enabled, {}, false},
        {"selected", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected, {}, true},
        {"selected, inactive", QStyle::State_Enabled | QStyle::State_Selected, {}, true},
        {"alternate", QStyle::State_Enabled | QStyle::State_Active, Feature::Alternate, true},
        {"disabled, selected", QStyle::State_Selected, {}, true},
    };
    QWidget widget;
    for (const auto& row : rows)
        for (const qreal ratio : kRatios) {
            SCOPED_TRACE(std::string(row.name) + ", ratio " + std::to_string(ratio));
            QImage empty = ImageAt({40, 20}, ratio);
            empty.fill(Qt::transparent);
            QStyleOptionViewItem option;
            option.palette = QApplication::palette();
            option.palette.setBrush(QPalette::AlternateBase, Qt::darkCyan);
            // Leaves a margin inside the 40 by 20 image, so paint outside the rectangle would show
            // too. At ratio 1.25 the left edge lies at 2.5 device pixels, which also tests edges
            // that fall between pixels.
            option.rect = QRect(2, 3, 30, 12);
            option.state = row.state;
            option.features = row.features;
            option.showDecorationSelected = true;
            auto paint = [&](const QStyle& style) {
                QImage image = empty;
                QPainter painter(&image);
                style.drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, &widget);
                return image;
            };
            const QImage image = paint(*ours);
            EXPECT_TRUE(image == paint(*plain));
            // Two blank images would also be equal, so this pins down which rows draw anything at
            // all.
            EXPECT_EQ(image != empty, row.drawn);
        }
}
