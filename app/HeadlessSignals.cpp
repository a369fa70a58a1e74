/*
 * Ends the process from inside the signal handler, after removing the named temporary files.
 */
#include "app/HeadlessSignals.h"

#include "export/NamedTemporaries.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace {

// _exit skips destructors and atexit functions, which must not run in a signal handler. SIGTERM,
// 15, gives status 143.
extern "C" void RemoveTemporariesAndEnd(int signal) {
    named_temporaries::RemoveAllAndCloseFiles();
    ::_exit(128 + signal);
}

} // namespace

void EndHeadlessCommandOnSignals() {
    struct sigaction action = {};
    action.sa_handler = RemoveTemporariesAndEnd;
    // Keeps a second SIGTERM, SIGHUP or SIGINT from interrupting the removal.
    sigfillset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(signal, &action, nullptr);
    }
}
