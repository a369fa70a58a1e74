#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Acts on the next modal window of the given kind once it is up, from inside the event loop of the call
// that opened it, as a user would.
template <class Window> void OnNextModal(std::function<void(Window*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start(20);
}
