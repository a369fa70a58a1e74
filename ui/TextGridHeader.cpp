/*
 * Keeps measured label sizes by label text, so that sections with equal labels share one
 * measurement. Sections for which the model gives a size, font or decoration bypass that store,
 * and a changed font, style or sort indicator empties it.
 */
#include "ui/TextGridHeader.h"

TextGridHeader::TextGridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

bool TextGridHeader::IsPlainText(int logicalIndex) const {
    // Any of these roles could give two equal labels different sizes, which a store keyed by the
    // label alone cannot tell apart.
    for (const int role : {Qt::SizeHintRole, Qt::FontRole, Qt::DecorationRole}) {
        if (model()->headerData(logicalIndex, orientation(), role).isValid()) {
            return false;
        }
    }
    return true;
}

QSize TextGridHeader::sectionSizeFromContents(int logicalIndex) const {
    if (model() == nullptr || !IsPlainText(logicalIndex)) {
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    if (!(font() == measuredFont_) || style() != measuredStyle_ || isSortIndicatorShown() != measuredSortIndicator_) {
        sizes_.clear();
        measuredFont_ = font();
        measuredStyle_ = style();
        measuredSortIndicator_ = isSortIndicatorShown();
    }
    const QString label = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const auto kept = sizes_.constFind(label);
    if (kept != sizes_.constEnd()) {
        return *kept;
    }
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    sizes_.insert(label, size);
    return size;
}
