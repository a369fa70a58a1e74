#pragma once

// While one exists: the pointer shows the program is busy, and handlers of the windows (everything dispatched
// through ConnectHandler / RunFormHandler of a form) are dropped instead of run; painting goes on. Scopes
// nest: the program stays busy until the outermost one ends. For the GUI thread only.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    static bool Active();
    // Lets the windows repaint in the middle of long work: events other than the user's input are processed
    // (input waits until the work is done); handlers reached meanwhile are dropped while a scope exists.
    static void KeepPainting();
};
