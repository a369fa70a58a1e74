#pragma once

#include "ui/ErrorReport.h"

#include <QObject>

// Connects a signal to a handler that takes no arguments, through the error report's dispatch point.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context, [handler = std::move(handler)]() { RunHandler(handler); });
}
