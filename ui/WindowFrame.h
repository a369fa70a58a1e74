#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

// The frame (left, top, right, bottom) the window manager will draw around a top-level window that has
// not been shown yet. On X11 the window manager is asked for it; elsewhere the platform knows it. Empty
// when there is no answer: an X11 window manager that keeps it to itself or is not ready yet, or none at all.
std::optional<QMargins> FrameBeforeFirstShow(QWidget& window);

// A shown window's frame as seen from outside the program: its outer rectangle on the screen and the width
// of each side.
struct ShownFrame {
    QRect Outer;
    QMargins Margins;
};

// The frame around a shown window; empty while the window manager has not framed it yet. On X11 as the X
// server has it; elsewhere as Qt does (under Wayland Qt draws the frame itself, once the window shows, and
// a window's place is the compositor's alone).
std::optional<ShownFrame> FrameOnceShown(QWidget& window);
