#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

namespace bench {

// Shows the window and returns as soon as it is exposed and its first paint is done; false when that never
// happens. Whatever the program leaves for later is not waited for: the user sees the window by then.
inline bool ShowAndWait(QWidget& window) {
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } paint;
    window.installEventFilter(&paint);
    window.show();
    const QDeadlineTimer deadline(5000);
    while (!paint.seen || window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (deadline.hasExpired()) {
            window.removeEventFilter(&paint);
            return false;
        }
        QCoreApplication::processEvents();
    }
    window.removeEventFilter(&paint);
    return true;
}

// A start-up probe ends the moment its window is up: the time until then is what the user waits for.
// Leaving without tearing down keeps the exit out of the measurement.
[[noreturn]] inline void EndProbe(bool shown) {
    ::_exit(shown ? 0 : 1);
}

} // namespace bench
