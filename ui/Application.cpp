/*
 * Passes Qt's event delivery through RunHandler, which reports exceptions.
 */
#include "ui/Application.h"

#include "ui/ErrorReport.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Stays false if delivery throws.
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
