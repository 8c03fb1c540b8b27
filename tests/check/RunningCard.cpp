// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningCard.h"

namespace {

// Handles are tried from 1 up to this bound, so a card with a higher one is reported as 0, not
// found.
constexpr HUDAQHANDLE HighestHandle = 1024;

}  // namespace

HUDAQHANDLE handleOfRegion(volatile void *region)
{
    for (HUDAQHANDLE h = 1; h <= HighestHandle; ++h) {
        const DeviceResources *resources = HudaqGetDeviceResources(h);
        if (resources && (resources->region0 == region || resources->region1 == region))
            return h;
    }
    return 0;
}
