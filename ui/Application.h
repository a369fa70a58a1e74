#pragma once

#include <QApplication>

// The last net under the handlers' dispatch point: no exception ever travels into Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
