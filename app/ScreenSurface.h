// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing a widget's pictures straight onto its window on the screen, past
// Qt's backing store: pictures made here lie in memory that the display
// server reads itself, so that a picture shown at its own size costs the
// program no copy. Where the platform offers no such memory (or it is
// turned off), there is no surface and the widget paints through Qt.

#include "PictureMemory.h"

#include <QRect>

#include <functional>
#include <memory>
#include <span>

class QPainter;
class QWidget;

class ScreenSurface : public PictureMemory {
public:
    // Whether the widget's window, as it is now, is drawn on through the
    // surface: not on a screen that stores pixels otherwise (another
    // depth), where the widget must paint through Qt. Asked again when the
    // window is made again, as on a move to another screen.
    virtual bool showsOnScreen() = 0;
    // Shows part of picture with its top left corner at target on the
    // widget's window: from the picture's own memory where it was made
    // here, else sent to the server.
    virtual void put(const QImage &picture, const QRect &part, QPoint target) = 0;
    // Shows the parts (in the widget's coordinates, within target) of
    // picture scaled to fill target, smoothed or as sharp squares of its
    // pixels, from the picture's own memory. False, with nothing shown,
    // where the server cannot scale it: it must then be drawn.
    virtual bool putScaled(const QImage &picture, const QRect &target, std::span<const QRect> parts, bool smooth) = 0;
    // Paints rects of the widget's window with draw, which is given a
    // painter in the widget's coordinates and one rectangle at a time.
    virtual void paint(std::span<const QRect> rects, const std::function<void(QPainter &, const QRect &)> &draw) = 0;
};

// The surface for widget's window, or none. The widget must then paint on
// screen, in a native window of its own, without a paint engine.
std::unique_ptr<ScreenSurface> screenSurfaceFor(QWidget &widget);
