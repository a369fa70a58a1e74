#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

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

    // Between these, a text is shaped once and drawn again from its shape wherever it shows: one paint of a
    // table sees the same marks, counts and names many times over. Nothing is kept from one paint to the next.
    void BeginPaint();
    void EndPaint();
    ~TextGridDelegate() override;

private:
    const QTextLayout& Shaped(const QString& text, const QStyleOptionViewItem& option, int width) const;

    bool painting_ = false;
    mutable const QStyle* checkedStyle_ = nullptr;
    mutable bool commonWay_ = false;
    mutable QFont shapedFont_;
    mutable std::unordered_map<QString, std::unique_ptr<QTextLayout>> shaped_;
};
