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

// One line less than the raster engine splits across its threads, counted in the device's pixels.
constexpr int kBandDeviceLines = 95;

// The device pixels per logical pixel of a painter that paints at its device's ratio and at whole device
// pixels, neither scaled further nor turned; 0 for any other.
qreal WholePixelRatio(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const bool scaledByRatio =
        transform.type() <= QTransform::TxTranslate
            ? ratio == 1.0
            : transform.type() == QTransform::TxScale && transform.m11() == ratio && transform.m22() == ratio;
    const bool wholePixels =
        transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy());
    return scaledByRatio && wholePixels ? ratio : 0.0;
}

// The logical lines of a band: as many as stay under the threads' threshold and end on a whole device pixel, so
// that every band starts on one; 0 when no such band exists.
int BandLines(qreal ratio) {
    for (int lines = static_cast<int>(kBandDeviceLines / ratio); lines > 0; --lines) {
        const qreal deviceLines = lines * ratio;
        if (deviceLines == std::floor(deviceLines)) {
            return lines;
        }
    }
    return 0;
}

// Calls visit(part) for each band of the rectangle, top to bottom.
template <class Visit> void ForEachBand(const QRect& whole, int lines, Visit visit) {
    for (int top = whole.top(); top <= whole.bottom(); top += lines) {
        visit(QRect(whole.left(), top, whole.width(), std::min(lines, whole.bottom() + 1 - top)));
    }
}

// The device pixels that cover `logical` pixels at the ratio.
QSize DeviceSize(const QSize& logical, qreal ratio) {
    return {static_cast<int>(std::ceil(logical.width() * ratio)),
            static_cast<int>(std::ceil(logical.height() * ratio))};
}

// Empties the image, made anew unless it already covers `logical` pixels at the ratio.
void Clear(QImage& image, const QSize& logical, qreal ratio) {
    if (image.devicePixelRatio() != ratio || image.size() != DeviceSize(logical, ratio)) {
        image = QImage(DeviceSize(logical, ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
    }
    image.fill(Qt::transparent);
}

// Draws `part` of an image made at the painter's ratio, whose logical origin is `origin`, in its place.
void DrawPart(QPainter& painter, const QPoint& place, const QImage& image, const QRect& part) {
    const qreal ratio = image.devicePixelRatio();
    painter.drawImage(QRectF(place, part.size()), image,
                      QRectF(part.x() * ratio, part.y() * ratio, part.width() * ratio, part.height() * ratio));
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
    const qreal ratio = WholePixelRatio(painter);
    const int lines = ratio > 0 ? BandLines(ratio) : 0;
    if (!plain || !wholeWidget || bar.orientation != Qt::Vertical || lines == 0 || bar.rect.height() <= lines) {
        return 1;
    }
    return (bar.rect.height() + lines - 1) / lines;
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
    const int lines = BandLines(WholePixelRatio(*painter));
    const bool longSlider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).height() > lines;
    if (longSlider) {
        banded.subControls |= bar->subControls & SC_ScrollBarSlider;
    }
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~banded.subControls;
    if (banded.subControls == SC_ScrollBarGroove && !styleHint(SH_ScrollBar_Transient, bar, widget)) {
        // Put in place a band at a time too: a painter whose clip is not one rectangle spreads an image's lines
        // across threads as it does a fill's.
        const QImage& groove = Groove(banded, *painter, widget);
        ForEachBand(QRect(QPoint(0, 0), bar->rect.size()), lines,
                    [&](const QRect& part) { DrawPart(*painter, bar->rect.topLeft() + part.topLeft(), groove, part); });
    } else if (banded.subControls != SC_None) {
        PaintInBands(banded, *painter, widget);
    }
    if (rest.subControls != SC_None) {
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
}

void TextGridStyle::PaintInBands(const QStyleOptionSlider& bar, QPainter& painter, const QWidget* widget) const {
    const QRect whole = bar.rect;
    const qreal ratio = WholePixelRatio(painter);
    const int lines = BandLines(ratio);
    ForEachBand(whole, lines, [&](const QRect& part) {
        Clear(band_, QSize(whole.width(), lines), ratio);
        {
            QPainter bandPainter(&band_);
            PaintLike(bandPainter, painter, part.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, &bandPainter, widget);
        }
        DrawPart(painter, part.topLeft(), band_, QRect(QPoint(0, 0), part.size()));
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
                        WholePixelRatio(painter),
                        painter.renderHints(),
                        groove.state & (State_Enabled | State_Active),
                        groove.direction};
    if (grooveKey_ == key) {
        return groove_;
    }
    Clear(groove_, groove.rect.size(), WholePixelRatio(painter));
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
