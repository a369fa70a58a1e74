#include "ui/BusyScope.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

namespace {

int depth = 0;

} // namespace

BusyScope::BusyScope() {
    if (depth++ == 0) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // The new pointer reaches the display server only when the event loop runs next; the work that
        // follows may keep it from running for long. No input is taken here, and the handlers it could
        // reach are already dropped.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

BusyScope::~BusyScope() {
    if (--depth == 0) {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool BusyScope::Active() {
    return depth > 0;
}
