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

// Calls visit(part) for each band of the rectangle, top to bottom.
template <class Visit> void ForEachBand(const QRect& whole, Visit visit) {
    for (int top = whole.top(); top <= whole.bottom(); top += kBandLines) {
        visit(QRect(whole.left(), top, whole.width(), std::min(kBandLines, whole.bottom() + 1 - top)));
    }
}

// A painter on an image that holds `place` of what `like` paints, drawing as `like` does.
void PaintLike(QPainter& painter, const QPainter& like, const QPoint& place) {
    painter.setRenderHints(like.renderHints());
    painter.setLayoutDirection(like.layoutDirection());
    painter.translate(-place);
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
    const bool longSlider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).height() > kBandLines;
    if (longSlider) {
        banded.subControls |= bar->subControls & SC_ScrollBarSlider;
    }
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~banded.subControls;
    if (banded.subControls == SC_ScrollBarGroove && !styleHint(SH_ScrollBar_Transient, bar, widget)) {
        // Put in place a band at a time too: a painter whose clip is not one rectangle spreads an image's lines
        // across threads as it does a fill's.
        const QImage& groove = Groove(banded, *painter, widget);
        ForEachBand(groove.rect(),
                    [&](const QRect& part) { painter->drawImage(bar->rect.topLeft() + part.topLeft(), groove, part); });
    } else if (banded.subControls != SC_None) {
        PaintInBands(banded, *painter, widget);
    }
    if (rest.subControls != SC_None) {
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
}

void TextGridStyle::PaintInBands(const QStyleOptionSlider& bar, QPainter& painter, const QWidget* widget) const {
    const QRect whole = bar.rect;
    if (band_.size() != QSize(whole.width(), kBandLines)) {
        band_ = QImage(whole.width(), kBandLines, QImage::Format_ARGB32_Premultiplied);
    }
    ForEachBand(whole, [&](const QRect& part) {
        band_.fill(Qt::transparent);
        {
            QPainter bandPainter(&band_);
            PaintLike(bandPainter, painter, part.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, &bandPainter, widget);
        }
        painter.drawImage(part.topLeft(), band_, QRect(QPoint(0, 0), part.size()));
    });
}

// A steady groove looks the same at every paint: it depends on the bar's size, its colours and the painter's
// hints, and on nothing the user moves.
const QImage& TextGridStyle::Groove(const QStyleOptionSlider& groove, const QPainter& painter,
                                    const QWidget* widget) const {
    const GrooveKey key{groove.rect.size(),
                        groove.palette.cacheKey(),
                        groove.palette.currentColorGroup(),
                        groove.fontMetrics.fontDpi(),
                        painter.renderHints(),
                        groove.state & (State_Enabled | State_Active),
                        groove.direction};
    if (grooveKey_ == key) {
        return groove_;
    }
    groove_ = QImage(groove.rect.size(), QImage::Format_ARGB32_Premultiplied);
    groove_.fill(Qt::transparent);
    QPainter cache(&groove_);
    PaintLike(cache, painter, groove.rect.topLeft());
    PaintInBands(groove, cache, widget);
    grooveKey_ = key;
    return groove_;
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
