/*
 * Picks the source of a window's frame, the X server or Qt, and gives the result in logical pixels
 * either way. The X server is asked only in a build with VEDATOR_X11 whose running platform is
 * xcb; otherwise Qt's own window handle answers. An empty result is passed on as it is, so a
 * caller can tell "not known" from a frame of zero width.
 */
#include "ui/WindowFrame.h"

#include "ui/WindowFrameX11.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

bool OnX11() {
#ifdef VEDATOR_X11
    return QGuiApplication::platformName() == QLatin1String("xcb");
#else
    return false;
#endif
}

// The X server counts device pixels.
QMargins Logical(const QMargins& margins, qreal ratio) {
    return QMargins(qRound(margins.left() / ratio), qRound(margins.top() / ratio), qRound(margins.right() / ratio),
                    qRound(margins.bottom() / ratio));
}

QRect Logical(const QRect& rect, qreal ratio) {
    // At a ratio of 1.5, x 30 and width 1200 become 20 and 800.
    return QRect(qRound(rect.x() / ratio), qRound(rect.y() / ratio), qRound(rect.width() / ratio),
                 qRound(rect.height() / ratio));
}

} // namespace

std::optional<QMargins> FrameBeforeFirstShow(QWidget& window) {
    window.winId(); // the platform's window, not yet shown
#ifdef VEDATOR_X11
    if (OnX11()) {
        auto margins = x11frame::AskBeforeShow(window);
        if (margins) {
            *margins = Logical(*margins, window.devicePixelRatioF());
        }
        return margins;
    }
#endif
    if (const QWindow* handle = window.windowHandle()) {
        return handle->frameMargins();
    }
    return std::nullopt;
}

std::optional<ShownFrame> FrameOnceShown(QWidget& window) {
#ifdef VEDATOR_X11
    if (OnX11()) {
        auto frame = x11frame::ReadShown(window);
        if (frame) {
            const qreal ratio = window.devicePixelRatioF();
            *frame = ShownFrame{Logical(frame->Outer, ratio), Logical(frame->Margins, ratio)};
        }
        return frame;
    }
#endif
    // The handle can exist before the window is on the screen, so being exposed is what counts as
    // shown.
    if (const QWindow* handle = window.windowHandle(); handle != nullptr && handle->isExposed()) {
        return ShownFrame{window.frameGeometry(), handle->frameMargins()};
    }
    return std::nullopt;
}
