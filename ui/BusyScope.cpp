#include "ui/BusyScope.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

int depth = 0;
bool pointerSet = false;

} // namespace

BusyScope::BusyScope() {
    if (depth++ == 0) {
        // The platform hands the pointer to the display server at once. No events are processed here: a
        // scope taken inside a handler (a pick from a list's popup, say) would otherwise run the popup's
        // teardown and the window's activation in the middle of it, and focus would no longer enter lists.
        // Without a GUI application (a command run without windows) there is no pointer to show.
        pointerSet = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (pointerSet) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
}

BusyScope::~BusyScope() {
    if (--depth == 0 && pointerSet) {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool BusyScope::Active() {
    return depth > 0;
}

void BusyScope::KeepPainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
