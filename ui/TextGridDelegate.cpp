#include "ui/TextGridDelegate.h"

#include "text/Cp1251.h"
#include "ui/TextGridModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cstring>

namespace {

// The styles whose item drawing is QCommonStyle's own; the panel and the focus frame are still theirs.
bool DrawsItemsTheCommonWay(const QStyle& style) {
    const char* const name = style.metaObject()->className();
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

void LayOutOneLine(QTextLayout& layout, int width) {
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
}

} // namespace

bool TextGridDelegate::PaintsItself(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* grid = qobject_cast<const TextGridModel*>(index.model());
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    // The stock delegate shows a line feed as a line break: that is a layout of several lines.
    return grid != nullptr && DrawsItemsTheCommonWay(*style) && IsPlainText(option) &&
           grid->Cell(index.column(), index.row() + 1).find('\n') == std::string_view::npos;
}

void TextGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!PaintsItself(option, index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto& grid = static_cast<const TextGridModel&>(*index.model());
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    QStyleOptionViewItem opt(option);
    opt.index = index;
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.text = DecodeCp1251(grid.Cell(index.column(), index.row() + 1));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    if (!opt.text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));

        QTextLayout layout(opt.text, opt.font);
        layout.setTextOption(textOption);
        LayOutOneLine(layout, textRect.width());
        const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                     layout.boundingRect().size().toSize(), textRect);
        const QPointF position(textRect.x(), layoutRect.top());
        const QPalette::ColorGroup group = TextColorGroup(opt.state);
        const QPen oldPen = painter->pen();
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const bool tooWide = layout.lineAt(0).naturalTextWidth() > textRect.width();
        const bool tooHigh = layout.boundingRect().height() > opt.rect.height();
        if (tooWide || tooHigh) {
            painter->save();
            painter->setClipRect(opt.rect);
        }
        if (tooWide) {
            QTextLayout elided(QFontMetrics(opt.font).elidedText(opt.text, Qt::ElideRight, textRect.width()), opt.font);
            elided.setTextOption(textOption);
            LayOutOneLine(elided, textRect.width());
            elided.draw(painter, position);
        } else {
            layout.draw(painter, position);
        }
        if (tooWide || tooHigh) {
            painter->restore();
        }
        painter->setPen(oldPen);
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                              opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        painter->restore();
    }
}
