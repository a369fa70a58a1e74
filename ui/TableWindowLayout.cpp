/*
 * Nests the foot's row in a vertical stack; the stretch before the buttons holds them at the right
 * even when nothing stands on the left.
 */
#include "ui/TableWindowLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void LayOutTableWindow(QWidget& window, const TableWindowParts& parts) {
    auto* bottom = new QHBoxLayout;
    if (parts.footLeft != nullptr) {
        bottom->addWidget(parts.footLeft);
    }
    bottom->addStretch();
    bottom->addWidget(parts.buttons);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(parts.title);
    layout->addWidget(parts.body, 1);
    layout->addWidget(parts.warnings);
    layout->addLayout(bottom);
}
