#pragma once

#include "ui/BusyScope.h"
#include "ui/ErrorReport.h"

#include <QObject>
#include <utility>

// Runs a handler of a window through the error report's dispatch point; while the program is busy it is
// dropped, as the user's action arrived while the window could not take it.
template <class Handler> void RunFormHandler(Handler&& handler) noexcept {
    if (!BusyScope::Active()) {
        RunHandler(std::forward<Handler>(handler));
    }
}

// Connects a signal to a handler that takes no arguments, through RunFormHandler.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context, [handler = std::move(handler)]() { RunFormHandler(handler); });
}
