#pragma once

#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <optional>

class QStyleOptionSlider;

// The application's style as a grid and its scroll bar paint with it, less two costs that show nothing:
// - a tall vertical scroll bar is painted in bands of fewer than 96 device lines, each drawn off the screen at
//   the screen's pixel ratio and then put in place. Qt 6.4's raster engine hands any fill of 96 lines or more to its
//   thread pool, a task per 64 lines; a scroll bar's three tall fills cost far more in waking those threads than in
//   drawing. Its groove, which nothing the user does changes, is kept as painted until its size, colours or state
//   change;
// - the row panel behind a cell that is neither selected nor alternate, which is nothing, is not asked for:
//   QTableView asks for it in every cell, and Fusion derives three colours afresh for each such question.
// The pixels are the style's own.
class TextGridStyle : public QProxyStyle {
    Q_OBJECT

public:
    // The style of this name, for a grid; null unless it is one known to paint alike this way (Fusion: opaque
    // from its scroll bar's first fill, no line joins that a band's edge could move, the common row panel).
    static TextGridStyle* Create(const QString& styleName, QObject* parent);
    static TextGridStyle* ForApplicationStyle(QObject* parent);

    // How many bands this scroll bar is painted in by this painter: 1 when it is painted whole, as the base
    // style paints it (a short or horizontal bar, a painter that scales beyond its device's pixel ratio, rotates
    // or is not at whole device pixels, a ratio at which no band of whole device lines fits, or a
    // bar that is not its whole widget: the style may draw a pixel or two beyond the bar, which only a widget's
    // edge cuts).
    static int Bands(const QStyleOptionSlider& bar, const QPainter& painter, const QWidget* widget);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    explicit TextGridStyle(const QString& key);

    void PaintInBands(const QStyleOptionSlider& bar, QPainter& painter, const QWidget* widget) const;
    const QImage& Groove(const QStyleOptionSlider& groove, const QPainter& painter, const QWidget* widget) const;

    struct GrooveKey {
        QSize size;
        qint64 palette;
        QPalette::ColorGroup group;
        qreal dpi;
        qreal ratio;
        QPainter::RenderHints hints;
        QStyle::State state;
        Qt::LayoutDirection direction;
        bool operator==(const GrooveKey&) const = default;
    };

    mutable QImage band_;
    mutable QImage groove_;
    mutable std::optional<GrooveKey> grooveKey_;
};
