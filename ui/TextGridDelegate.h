#pragma once

#include <QStyledItemDelegate>

// Paints the cells of a TextGridModel as the stock delegate does under the styles that draw items the
// common way (Fusion, Windows), pixel for pixel, but shapes each cell's text once instead of four or five
// times, and reads the cell's bytes without a QVariant. Any other model, style or option goes to the stock
// delegate.
class TextGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether this cell is painted here rather than by the stock delegate.
    bool PaintsItself(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
