#pragma once

#include "ui/WindowFrame.h"

#include <QMargins>
#include <optional>

class QWidget;

// The X11 side of WindowFrame, in device pixels; only for windows of Qt's xcb platform.
namespace x11frame {

// Asks the window manager for the frame of a window not yet shown; empty when it does not support the
// request or gives no answer in time, and from then on without asking.
std::optional<QMargins> AskBeforeShow(QWidget& window);

// The frame as the X server has it once the window is mapped: the window's _NET_FRAME_EXTENTS or, where the
// manager keeps none, the geometry of the frame window around it.
std::optional<ShownFrame> ReadShown(QWidget& window);

} // namespace x11frame
