// SPDX-License-Identifier: GPL-3.0-or-later
// A device library that lacks HudaqWaitForIrq, for the loader's tests.
#include "hudaq.h"

extern "C" {

HUDAQHANDLE HudaqOpenDevice(const char *, int, int) { return 1; }
void HudaqCloseDevice(HUDAQHANDLE) {}
const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE) { return nullptr; }
int HudaqGetDMAinfo(HUDAQHANDLE, uint64_t *, void **, uint32_t *) { return -1; }

}
