// SPDX-License-Identifier: GPL-3.0-or-later
// A device library that lies about one call: it forwards everything to the
// simulated card, but its HudaqWaitForIrq ignores the time-out and returns
// only when an interrupt comes, so that once the video stops a wait never
// returns. With HUDAQ_LYING_STUCK_AFTER=N, every wait after the first N
// that a thread other than the first to wait makes (the engine's fetch
// thread in its transfer, as the interrupt thread waits first) never
// returns at all, video or not, while the first thread's waits keep to
// their time-out.
#include "hudaq.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>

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
    static std::atomic<long> calls{0};
    static const char *const stuckAfter = std::getenv("HUDAQ_LYING_STUCK_AFTER");
    static const std::thread::id firstWaiter = std::this_thread::get_id();
    const auto wait = simulated<decltype(&HudaqWaitForIrq)>("HudaqWaitForIrq");
    if (stuckAfter) {
        if (++calls > std::atol(stuckAfter) && std::this_thread::get_id() != firstWaiter) {
            for (;;)
                pause();
        }
        return wait(h, timeoutMs, flags);
    }
    int result = 0;
    while ((result = wait(h, timeoutMs, flags)) == 0) {
    }
    return result;
}

}
