#pragma once

class QWidget;

// The parts of a window that shows a table, from top to bottom.
struct TableWindowParts {
    QWidget* title = nullptr;
    QWidget* body = nullptr; // the table, or what holds it: it takes the height the others leave
    QWidget* warnings = nullptr;
    QWidget* footLeft = nullptr; // beside the buttons, on the left; none if null
    QWidget* buttons = nullptr;  // at the foot, on the right
};

// Stacks the parts in the window.
void LayOutTableWindow(QWidget& window, const TableWindowParts& parts);
