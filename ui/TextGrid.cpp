#include "ui/TextGrid.h"

#include <QHeaderView>

TextGrid::TextGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(108);
    horizontalHeader()->setFixedHeight(24);
}

void TextGrid::SetGridModel(TextGridModel* model) {
    if (model_ != nullptr) {
        disconnect(model_, nullptr, this, nullptr);
    }
    model_ = model;
    setModel(model);
    if (model_ == nullptr) {
        return;
    }
    for (int col = 0; col < model_->ColCount(); ++col) {
        setColumnWidth(col, model_->ColWidth(col));
    }
    connect(model_, &TextGridModel::ColWidthChanged, this, [this](int col, int width) { setColumnWidth(col, width); });
}
