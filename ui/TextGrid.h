#pragma once

#include "ui/TextGridModel.h"

#include <QTableView>

// A read-only grid over a TextGridModel: fixed rows of 24 pixels, a vertical scroll bar only, ranges of
// cells selectable with the mouse, and Tab leaving for the next control.
class TextGrid : public QTableView {
    Q_OBJECT

public:
    explicit TextGrid(QWidget* parent = nullptr);
    void SetGridModel(TextGridModel* model);
    TextGridModel* GridModel() const { return model_; }

private:
    TextGridModel* model_ = nullptr;
};
