#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

class QWidget;

// Gives a window its outer size (frame and caption included) and its first position: centred on the
// primary screen's work area, or with the frame's top-left corner at the given point. The frame is
// learnt before the window is first shown where the window manager tells it, so the window appears in its
// place at its size; where it tells only once the window shows, the window is fitted then, once. Every move
// the user or the window manager makes is left alone, and a later showing comes back where the window was
// left.
void PlaceOnFirstShow(QWidget& window, QSize outerSize, std::optional<QPoint> topLeft = std::nullopt);
