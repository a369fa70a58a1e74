#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

namespace bench {

// Shows the window and returns once it is exposed and painted; false when it never is.
inline bool ShowAndWait(QWidget& window) {
    window.show();
    const QDeadlineTimer deadline(5000);
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return true;
}

// A start-up probe ends the moment its window is up: the time until then is what the user waits for.
// Leaving without tearing down keeps the exit out of the measurement.
[[noreturn]] inline void EndProbe(bool shown) {
    ::_exit(shown ? 0 : 1);
}

} // namespace bench
