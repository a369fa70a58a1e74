#pragma once

#include "ui/TextGridModel.h"

#include <QTableView>

// A read-only grid over a TextGridModel: fixed rows of 24 pixels, fixed column widths, a vertical scroll bar only,
// ranges of cells selectable with the mouse and Shift+arrows, and Tab leaving for the next control.
class TextGrid : public QTableView {
    Q_OBJECT

public:
    explicit TextGrid(QWidget* parent = nullptr);
    void SetGridModel(TextGridModel* model);
    TextGridModel* GridModel() const { return model_; }

    // Puts the selected cells, or the whole table with its header when none is selected, on the clipboard.
    void CopyCells() const;

signals:
    // The user asked for the grid's context menu (right click, the Menu key or Shift+F10), to be shown at
    // this point of the screen.
    void ContextMenuWanted(QPoint globalPos);

protected:
    // The grid's lines are painted here: QTableView's own pen is NoPen. Another grid style is QTableView's.
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Below the current cell when the keyboard asks, as the pointer may be anywhere.
    QPoint KeyboardMenuPos() const;

    TextGridModel* model_ = nullptr;
};
