#pragma once

#include <QMargins>
#include <optional>

class QWidget;

// The frame (left, top, right, bottom) the window manager will draw around a top-level window that has
// not been shown yet. On X11 the window manager is asked for it; elsewhere the platform knows it. Empty
// when there is no answer: an X11 window manager that keeps it to itself, or none at all.
std::optional<QMargins> FrameBeforeFirstShow(QWidget& window);
