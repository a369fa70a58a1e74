#pragma once

// A command without a window has no event loop to close: on SIGTERM, SIGHUP or SIGINT it ends at once with
// status 128 + the signal, as the windows do, removing first any named temporary file it is writing (an earlier
// file under the output's name stays as it was). Call once, before the command runs.
void EndHeadlessCommandOnSignals();
