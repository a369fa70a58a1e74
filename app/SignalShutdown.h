#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;
class QWidget;

// Ends the program cleanly on SIGTERM (as a logout sends), SIGHUP (its terminal gone) and SIGINT (Ctrl+C): the
// open windows close one by one as their own close buttons close them, the main window last, as "Выход" does,
// and the event loop ends. The signal handler cancels the prints and stops the deletions (see PrintCancel.h and
// DeleteDir.h) and writes the signal's number into a pipe; everything else happens in the event loop, between
// handlers, never inside one. Whatever holds the program, it ends within about 2.5 s of the signal, but for a
// deletion at work, which stops after its current entry first.
class SignalShutdown : public QObject {
public:
    // Catches the three signals from now on; one that comes before the event loop runs waits in the pipe.
    // Call once, before the application object exists.
    static void CatchSignals();

    // Needs the application object; `mainWindow` is the window whose closing ends the program.
    explicit SignalShutdown(QWidget& mainWindow);
    ~SignalShutdown() override;

    // The signal that ended the program, or 0 when none did.
    int Signal() const { return signal_; }

private:
    void Received();
    void CloseNextWindow();

    QWidget& mainWindow_;
    QSocketNotifier* notifier_;
    QTimer step_;
    int signal_ = 0;
    int steps_ = 0;
};
