// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenSurface.h"

// On Windows the label paints through Qt's backing store, which the window
// is drawn from: no memory is shared with the display.
std::unique_ptr<ScreenSurface> screenSurfaceFor(QWidget &)
{
    return nullptr;
}
