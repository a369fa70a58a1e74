#pragma once

#include <functional>

class QAbstractItemView;
class QDialog;
class QPushButton;
class QWidget;

// The row of buttons at the foot of a window that shows a table, in this order.
struct TableWindowButtons {
    QPushButton* copy = nullptr;
    QPushButton* save = nullptr;
    QPushButton* print = nullptr;
    QPushButton* close = nullptr;
};

struct TableWindowActions {
    std::function<void()> copy;
    std::function<void()> save;
    std::function<void()> print;
};

// Lays the buttons out in a row and wires them to the actions through the window's dispatch point; "close"
// accepts the window. Ctrl+C copies from the table only, so that other text of the window keeps its own
// copying of selected text; Ctrl+S and Ctrl+P press their buttons from anywhere in the window.
QWidget* LayOutTableWindowButtons(QDialog& window, QAbstractItemView& table, const TableWindowButtons& buttons,
                                  const TableWindowActions& actions);
