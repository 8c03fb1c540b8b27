// SPDX-License-Identifier: GPL-3.0-or-later
// A device library that hands back values the program must refuse, chosen
// per call by the environment variable HUDAQ_FAULTY_VALUE; without it every
// value is sound. Its card never completes a transfer.
#include "hudaq.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t RegionSize = 0x6000;
constexpr uint32_t BufferSize = 64 * 1024;

alignas(4096) uint32_t region0[RegionSize / 4];
alignas(4096) uint32_t region1[RegionSize / 4];
alignas(4096) unsigned char buffer[BufferSize];
DeviceResources record;

bool faulty(const char *name)
{
    const char *fault = std::getenv("HUDAQ_FAULTY_VALUE");
    return fault && std::strcmp(fault, name) == 0;
}

}  // namespace

extern "C" {

HUDAQHANDLE HudaqOpenDevice(const char *, int, int) { return 1; }
void HudaqCloseDevice(HUDAQHANDLE) {}

const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE)
{
    if (faulty("norecord"))
        return nullptr;
    record = {2, region0, RegionSize, region1, RegionSize};
    if (faulty("nullregion0"))
        record.region0 = nullptr;
    if (faulty("nullregion1"))
        record.region1 = nullptr;
    if (faulty("smallregion0"))
        record.region0Size = 0x40;
    if (faulty("smallregion1"))
        record.region1Size = 0x2000;
    return &record;
}

int HudaqGetDMAinfo(HUDAQHANDLE, uint64_t *busAddress, void **hostAddress, uint32_t *size)
{
    *busAddress = faulty("wrappingbus") ? UINT64_MAX - BufferSize + 2 : 0x80000000u;
    *hostAddress = faulty("nullhost") ? nullptr : buffer;
    *size = faulty("tinybuffer") ? 16 : faulty("smallbuffer") ? 1024 : BufferSize;
    return 0;
}

int HudaqWaitForIrq(HUDAQHANDLE, uint32_t, int) { return 0; }

}
