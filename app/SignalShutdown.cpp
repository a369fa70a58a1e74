#include "app/SignalShutdown.h"

#include "admin/DeleteDir.h"
#include "export/NamedTemporaries.h"
#include "print/PrintCancel.h"
#include "ui/BusyScope.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
sem_t signalled;
std::atomic<bool> watching{false}; // the semaphore is set up and EndInTime waits on it
std::atomic<int> firstSignal{0};

extern "C" void WriteSignalToPipe(int signal) {
    const int savedErrno = errno;
    // Work that would hold the program stops at once, wherever the event loop is.
    CancelAllPrints();
    StopDeletions();
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    if (watching.load()) {
        sem_post(&signalled);
    }
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that is still to be handled.
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// How long the windows get to close, in steps of kStepMs.
constexpr int kStepMs = 10;
constexpr int kMostSteps = 200;

// A logout or a shutdown gives a program a few seconds: past this, the program ends whatever it is doing, but
// for a deletion, which stops after its current entry.
constexpr auto kLongestEnding = std::chrono::milliseconds(2400);

// Runs from the start, waiting for a signal; then gives the program kLongestEnding to end by itself.
void EndInTime() {
    while (sem_wait(&signalled) != 0) {
    }
    const auto deadline = std::chrono::steady_clock::now() + kLongestEnding;
    std::this_thread::sleep_until(deadline);
    while (DeletionInProgress()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    static const char kMessage[] = "vedator: ending in the middle of work\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // A file being saved onto a share has a name until it is complete: it goes too.
    named_temporaries::RemoveAllAndCloseFiles();
    _exit(128 + firstSignal.load());
}

} // namespace

void SignalShutdown::CatchSignals() {
    if (pipeEnds[0] != -1 || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    if (sem_init(&signalled, 0, 0) == 0) {
        std::thread(EndInTime).detach();
        watching.store(true);
    }
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
}

SignalShutdown::SignalShutdown(QWidget& mainWindow)
    : mainWindow_(mainWindow), notifier_(new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this)) {
    notifier_->setEnabled(pipeEnds[0] != -1);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalShutdown::Received);
    step_.setInterval(kStepMs);
    connect(&step_, &QTimer::timeout, this, &SignalShutdown::CloseNextWindow);
}

SignalShutdown::~SignalShutdown() = default;

void SignalShutdown::Received() {
    unsigned char byte = 0;
    while (read(pipeEnds[0], &byte, 1) == 1) {
        if (signal_ == 0) {
            signal_ = byte;
        }
    }
    if (signal_ != 0 && !step_.isActive()) {
        // Not from inside this slot: the window that is open may be in the middle of something of its own.
        step_.start();
    }
}

// A modal window is closed first; its caller then shows the main window again, which is closed last. Each step
// runs from the event loop, so that a caller whose modal window was closed has run on before the next step. A
// window that will not close does not keep the program: after a while it ends with what is still open.
void SignalShutdown::CloseNextWindow() {
    // A handler at work lets the event loop run (to repaint); it is waited for, as the signal has stopped its
    // print or deletion already.
    if (BusyScope::Active()) {
        return;
    }
    if (++steps_ > kMostSteps) {
        step_.stop();
        std::fputs("vedator: a window did not close; ending without it\n", stderr);
        QCoreApplication::exit(128 + signal_);
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
        }
        return;
    }
    if (mainWindow_.isVisible()) {
        step_.stop();
        mainWindow_.close();
        QCoreApplication::exit(128 + signal_);
    }
}
