// SPDX-License-Identifier: GPL-3.0-or-later
// A device library that crashes, for the crash reports of quorvel-check:
// HUDAQ_CRASH=device faults inside this DLL when the card is opened;
// HUDAQ_CRASH=program hands out a device record at an address nobody may
// read, so that the program faults in its own code reading it.

#include "kits/hudaq/hudaq.h"

#include <cstdlib>
#include <cstring>

namespace {

// Never mapped: the first page of the address space.
const auto *const UnreadableRecord = reinterpret_cast<const DeviceResources *>(16);

__attribute__((noinline)) void writeThroughNull(volatile int *target) { *target = 1; }  // crash line: device

bool crashes(const char *where)
{
    const char *mode = std::getenv("HUDAQ_CRASH");
    return mode != nullptr && std::strcmp(mode, where) == 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) HUDAQHANDLE HudaqOpenDevice(const char *, int, int)
{
    if (crashes("device"))
        writeThroughNull(nullptr);
    return 1;
}

__declspec(dllexport) void HudaqCloseDevice(HUDAQHANDLE) {}

__declspec(dllexport) const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE)
{
    return crashes("program") ? UnreadableRecord : nullptr;
}

__declspec(dllexport) int HudaqGetDMAinfo(HUDAQHANDLE, uint64_t *, void **, uint32_t *) { return -1; }

__declspec(dllexport) int HudaqWaitForIrq(HUDAQHANDLE, uint32_t, int) { return -1; }
}
