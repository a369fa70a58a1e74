#include "ui/TextGridDelegate.h"

#include "text/Cp1251.h"
#include "ui/TextGridModel.h"
#include "ui/TextGridStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cstring>

namespace {

// The styles whose item drawing is QCommonStyle's own; the panel and the focus frame are still theirs. The
// grid's own style draws items as the style it stands for.
bool DrawsItemsTheCommonWay(const QStyle& style) {
    const auto* grids = qobject_cast<const TextGridStyle*>(&style);
    const char* const name = (grids != nullptr ? *grids->baseStyle() : style).metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

// A plain line of text, left and vertically centred, elided on the right: what the grid's view asks for.
bool IsPlainText(const QStyleOptionViewItem& option) {
    constexpr auto kOwnFeatures =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return !(option.features & kOwnFeatures) && option.textElideMode == Qt::ElideRight &&
           option.direction == Qt::LeftToRight && option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
           option.showDecorationSelected && !(option.state & QStyle::State_Editing) &&
           option.backgroundBrush.style() == Qt::NoBrush;
}

QPalette::ColorGroup TextColorGroup(const QStyle::State state) {
    if (!(state & QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

QTextOption LineOption(const QStyleOptionViewItem& option) {
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    return textOption;
}

void LayOutOneLine(QTextLayout& layout, const QStyleOptionViewItem& option, int width) {
    layout.setTextOption(LineOption(option));
    // Keeps the glyphs shaped for the line's width, for drawing them.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

int TextMargin(const QStyleOptionViewItem& option, const QStyle& style) {
    return style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

// The line as the style lays it out: at the left of the cell less its margins, centred by the height of the
// line's box, and cut with an ellipsis when wider than that. The common line is shaped once, for measuring and
// drawing both; only a cut one is laid out again.
void DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text, const QTextLayout& layout,
              int margin) {
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QRectF box = layout.boundingRect();
    const QRect layoutRect =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment, box.size().toSize(), textRect);
    const QPointF position(textRect.x(), layoutRect.top());

    const QPen oldPen = painter->pen();
    painter->setPen(option.palette.color(TextColorGroup(option.state), option.state & QStyle::State_Selected
                                                                           ? QPalette::HighlightedText
                                                                           : QPalette::Text));
    const QTextLine line = layout.lineAt(0);
    const bool tooWide = line.naturalTextWidth() > textRect.width();
    // Glyphs may reach beyond their line's box: then, or when the text is cut, the cell clips them as the
    // style does.
    const bool clip = tooWide || box.height() + 2 * line.descent() > option.rect.height();
    if (clip) {
        painter->save();
        painter->setClipRect(option.rect);
    }
    if (tooWide) {
        QTextLayout elided(QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()), option.font);
        LayOutOneLine(elided, option, textRect.width());
        elided.draw(painter, position);
    } else {
        layout.draw(painter, position);
    }
    if (clip) {
        painter->restore();
    }
    painter->setPen(oldPen);
}

// The style's own focus frame, where the style puts it for this item.
void DrawFocusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QString& text, const QStyle& style) {
    QStyleOptionViewItem item(option);
    item.index = index;
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.text = text;
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(item);
    focus.rect = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, item.widget);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor =
        item.palette.color(item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                           item.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    painter->save();
    painter->setClipRect(item.rect);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, item.widget);
    painter->restore();
}

} // namespace

bool TextGridDelegate::PaintsItself(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* grid = qobject_cast<const TextGridModel*>(index.model());
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    // Within one paint the styles stay as they are: each is asked about once.
    if (!painting_ || style != checkedStyle_) {
        checkedStyle_ = style;
        commonWay_ = DrawsItemsTheCommonWay(*style);
    }
    // The stock delegate shows a line feed as a line break: that is a layout of several lines.
    return grid != nullptr && commonWay_ && IsPlainText(option) &&
           grid->Cell(index.column(), index.row() + 1).find('\n') == std::string_view::npos;
}

void TextGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!PaintsItself(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto& grid = static_cast<const TextGridModel&>(*index.model());
    const QStyle& style = *(option.widget != nullptr ? option.widget->style() : QApplication::style());
    // With the decoration shown selected, the panel is the cell's whole rectangle: it needs no text. The common
    // panel of a cell that is not selected, with no brush of its own, is nothing; asking Fusion for it costs
    // three colours derived afresh in every cell.
    if (option.state & QStyle::State_Selected) {
        style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
    }
    const QString text = DecodeCp1251(grid.Cell(index.column(), index.row() + 1));
    if (!text.isEmpty()) {
        const int margin = TextMargin(option, style);
        const int width = option.rect.width() - 2 * margin;
        if (painting_) {
            DrawText(painter, option, text, Shaped(text, option, width), margin);
        } else {
            QTextLayout layout(text, option.font);
            LayOutOneLine(layout, option, width);
            DrawText(painter, option, text, layout, margin);
        }
    }
    if (option.state & QStyle::State_HasFocus) {
        DrawFocusFrame(painter, option, index, text, style);
    }
}

TextGridDelegate::~TextGridDelegate() = default;

void TextGridDelegate::BeginPaint() {
    painting_ = true;
}

void TextGridDelegate::EndPaint() {
    painting_ = false;
    checkedStyle_ = nullptr;
    shaped_.clear();
}

// A plain cell's line depends on its text and font alone: its option is the same in every such cell, and its
// width only decides whether it is cut, which DrawText asks afresh in every cell.
const QTextLayout& TextGridDelegate::Shaped(const QString& text, const QStyleOptionViewItem& option, int width) const {
    if (!(option.font == shapedFont_)) {
        shaped_.clear();
        shapedFont_ = option.font;
    }
    auto& layout = shaped_[text];
    if (layout == nullptr) {
        layout = std::make_unique<QTextLayout>(text, option.font);
        LayOutOneLine(*layout, option, width);
    }
    return *layout;
}
