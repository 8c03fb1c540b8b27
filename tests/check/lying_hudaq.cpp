// SPDX-License-Identifier: GPL-3.0-or-later
// A device library that lies about one call: it forwards everything to the
// simulated card, but its HudaqWaitForIrq ignores the time-out and returns
// only when an interrupt comes. Once the video stops, a wait never returns.
#include "hudaq.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

template <typename Function>
Function simulated(const char *name)
{
    static void *const library = dlopen(HUDAQ_SIM_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    void *symbol = library ? dlsym(library, name) : nullptr;
    if (!symbol)
        std::abort();
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

extern "C" {

HUDAQHANDLE HudaqOpenDevice(const char *name, int order, int flags)
{
    return simulated<decltype(&HudaqOpenDevice)>("HudaqOpenDevice")(name, order, flags);
}

void HudaqCloseDevice(HUDAQHANDLE h) { simulated<decltype(&HudaqCloseDevice)>("HudaqCloseDevice")(h); }

const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE h)
{
    return simulated<decltype(&HudaqGetDeviceResources)>("HudaqGetDeviceResources")(h);
}

int HudaqGetDMAinfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size)
{
    return simulated<decltype(&HudaqGetDMAinfo)>("HudaqGetDMAinfo")(h, busAddress, hostAddress, size);
}

int HudaqWaitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags)
{
    const auto wait = simulated<decltype(&HudaqWaitForIrq)>("HudaqWaitForIrq");
    int result = 0;
    while ((result = wait(h, timeoutMs, flags)) == 0) {
    }
    return result;
}

}
