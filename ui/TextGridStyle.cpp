#include "ui/TextGridStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// One line less than the raster engine splits across its threads.
constexpr int kBandLines = 95;

bool AtWholePixels(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

} // namespace

TextGridStyle::TextGridStyle(const QString& key) : QProxyStyle(key) {}

TextGridStyle* TextGridStyle::Create(const QString& styleName, QObject* parent) {
    if (styleName.compare("fusion", Qt::CaseInsensitive) != 0) {
        return nullptr;
    }
    auto* style = new TextGridStyle(styleName);
    style->setParent(parent);
    return style;
}

TextGridStyle* TextGridStyle::ForApplicationStyle(QObject* parent) {
    return Create(QApplication::style()->name(), parent);
}

int TextGridStyle::Bands(const QStyleOptionSlider& bar, const QPainter& painter, const QWidget* widget) {
    const bool plain = painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool wholeWidget = widget != nullptr && bar.rect == widget->rect();
    if (!plain || !wholeWidget || bar.orientation != Qt::Vertical || !AtWholePixels(painter) ||
        bar.rect.height() <= kBandLines) {
        return 1;
    }
    return (bar.rect.height() + kBandLines - 1) / kBandLines;
}

void TextGridStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
    const auto* bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
    if (bar == nullptr || Bands(*bar, *painter, widget) == 1) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the groove, and a slider longer than a band, reach across bands. The rest is drawn once, after them,
    // as the style draws it after the groove and the slider.
    QStyleOptionSlider banded(*bar);
    banded.subControls &= SC_ScrollBarGroove;
    if (subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).height() > kBandLines) {
        banded.subControls |= bar->subControls & SC_ScrollBarSlider;
    }
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~banded.subControls;
    const QRect whole = bar->rect;
    if (band_.size() != QSize(whole.width(), kBandLines)) {
        band_ = QImage(whole.width(), kBandLines, QImage::Format_ARGB32_Premultiplied);
    }
    for (int top = whole.top(); top <= whole.bottom(); top += kBandLines) {
        const QRect part(whole.left(), top, whole.width(), std::min(kBandLines, whole.bottom() + 1 - top));
        band_.fill(Qt::transparent);
        {
            QPainter bandPainter(&band_);
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.setLayoutDirection(painter->layoutDirection());
            bandPainter.translate(-part.topLeft());
            QProxyStyle::drawComplexControl(control, &banded, &bandPainter, widget);
        }
        painter->drawImage(part.topLeft(), band_, QRect(QPoint(0, 0), part.size()));
    }
    if (rest.subControls != SC_None) {
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
}

void TextGridStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element == PE_PanelItemViewRow) {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (item != nullptr && !(item->state & State_Selected) && !(item->features & QStyleOptionViewItem::Alternate)) {
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
