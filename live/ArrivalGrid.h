#pragma once

#include "ui/TextGrid.h"

#include <QPersistentModelIndex>

// The result grid with one row marked as the last to arrive: a tint and a frame over the row, whatever
// is selected, kept on the row as others are put in above it.
class ArrivalGrid : public TextGrid {
    Q_OBJECT

public:
    explicit ArrivalGrid(QWidget* parent = nullptr) : TextGrid(parent) {}

    // A data row of the model (0 for the first), or -1 for none.
    void MarkRow(int row);
    int MarkedRow() const { return marked_.isValid() ? marked_.row() : -1; }

    // Where the view stands: the row at its top and how far into it, unless it shows the table's start.
    struct Anchor {
        QPersistentModelIndex top;
        int into = 0;
    };
    Anchor Where() const;
    // Back to the same row at the top after rows were put in above it.
    void Keep(const Anchor& anchor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect MarkedRect() const;

    QPersistentModelIndex marked_;
};
