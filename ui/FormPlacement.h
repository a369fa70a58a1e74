#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

// Gives a window its outer size (frame and caption included) and its first position: centred on the
// screen, or with the frame's top-left corner at the given point. The window manager draws the frame,
// so its size is learnt once the window is shown and the client area is fitted to it then. Later
// showings keep the window where it was.
void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft = std::nullopt);
