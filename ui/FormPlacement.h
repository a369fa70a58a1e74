#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

// Gives a window its outer size (frame and caption included) and its first position: centred on the
// primary screen's work area, or with the frame's top-left corner at the given point. The frame is
// learnt before the window is first shown, so the window appears in its place at its size; later
// showings, and every move the user or the window manager makes, are left alone.
void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft = std::nullopt);
