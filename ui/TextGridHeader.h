#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>

// The grid's column header. A new table resets the header, and the view then asks it how large its labels are,
// which lays out every label afresh: the same few labels at every load. The size of a plain text label is kept
// while the header's font, style and sort indicator stay as they were.
class TextGridHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TextGridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    bool IsPlainText(int logicalIndex) const;

    mutable QHash<QString, QSize> sizes_;
    mutable QFont measuredFont_;
    mutable const QStyle* measuredStyle_ = nullptr;
    mutable bool measuredSortIndicator_ = false;
};
