/*
 * Polls every 20 ms for a visible modal message box, notes it and clicks its first button; the
 * timer also fires inside the box's own event loop.
 */
#include "tests/support/ModalWatcher.h"

#include <QAbstractButton>
#include <QApplication>

ModalWatcher::ModalWatcher() {
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::Poll);
    timer_.start(20);
}

void ModalWatcher::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    const auto buttons = box->buttons();
    // Recorded before the click, which closes the box.
    seen_.push_back(
        {box->windowTitle(), box->text(), box->icon(),
         buttons.size() == 1 ? buttons.front()->text() : QStringLiteral("<%1 buttons>").arg(buttons.size())});
    if (!buttons.isEmpty()) {
        buttons.front()->click();
    }
}
