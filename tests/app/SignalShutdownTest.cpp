#include "app/SignalShutdown.h"
#include "ui/BusyScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A handler that lets the event loop run while it works (as a busy one does, to repaint) is not cut short: the
// windows close once it has ended.
TEST(SignalShutdown, WaitsForABusyHandlerBeforeClosingTheWindows) {
    SignalShutdown::CatchSignals();
    QWidget mainWindow;
    mainWindow.show();
    SignalShutdown shutdown(mainWindow);
    bool shownWhileBusy = false;
    QTimer::singleShot(0, [&] {
        const BusyScope busy;
        std::raise(SIGTERM);
        QElapsedTimer working;
        working.start();
        while (working.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        shownWhileBusy = mainWindow.isVisible();
    });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });

    const int status = QCoreApplication::exec();

    EXPECT_TRUE(shownWhileBusy);
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(shutdown.Signal(), SIGTERM);
    EXPECT_EQ(status, 128 + SIGTERM);
}

} // namespace
