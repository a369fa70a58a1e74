#include "ui/TextGrid.h"

#include "ui/GridClipboard.h"
#include "ui/TextGridDelegate.h"
#include "ui/TextGridHeader.h"
#include "ui/TextGridLines.h"
#include "ui/TextGridStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

TextGrid::TextGrid(QWidget* parent) : QTableView(parent) {
    auto* header = new TextGridHeader(Qt::Horizontal, this);
    // As QTableView's own header: a click on a column's label selects the column.
    header->setSectionsClickable(true);
    setHorizontalHeader(header);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (QStyle* style = TextGridStyle::ForApplicationStyle(this)) {
        setStyle(style);
        verticalScrollBar()->setStyle(style);
    }
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    // Columns keep the widths the window gives them: no border of the header can be dragged.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(108);
    horizontalHeader()->setFixedHeight(24);
    setItemDelegate(new TextGridDelegate(this));
    setGridStyle(Qt::NoPen);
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
    // A new table gets its scroll bar before it is first painted, not after: painted once, not twice.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { executeDelayedItemsLayout(); });
}

void TextGrid::CopyCells() const {
    if (model_ != nullptr) {
        QApplication::clipboard()->setMimeData(GridMimeData(*model_, selectionModel()->selection()).release());
    }
}

QPoint TextGrid::KeyboardMenuPos() const {
    const QRect cell = visualRect(currentIndex());
    const QPoint inViewport = cell.isValid() && viewport()->rect().intersects(cell) ? cell.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(inViewport);
}

void TextGrid::paintEvent(QPaintEvent* event) {
    auto* delegate = qobject_cast<TextGridDelegate*>(itemDelegate());
    if (delegate != nullptr) {
        delegate->BeginPaint();
    }
    QTableView::paintEvent(event);
    if (delegate != nullptr) {
        delegate->EndPaint();
    }
    if (!showGrid() || gridStyle() != Qt::NoPen) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto color = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    QPainter painter(viewport());
    PaintGridLines(painter, *this, event->region(), QColor::fromRgba(color),
                   style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this) != 0);
}

void TextGrid::contextMenuEvent(QContextMenuEvent* event) {
    emit ContextMenuWanted(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : KeyboardMenuPos());
    event->accept();
}

void TextGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit ContextMenuWanted(KeyboardMenuPos());
        event->accept();
        return;
    }
    // Copying is the window's action, which knows when there is something to copy; the view's own copy of
    // the current cell alone would empty the clipboard of an empty table.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
