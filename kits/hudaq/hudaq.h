// SPDX-License-Identifier: GPL-3.0-or-later
/* The HUDAQ device library's C interface, as the program calls it. Both the
   simulated card and any real library implement it. */
#ifndef HUDAQ_H
#define HUDAQ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t HUDAQHANDLE; /* 0: no device */

typedef struct DeviceResources { /* every field pointer-sized, so a */
    size_t regionCount;          /* 32-bit build has region0 at byte */
    volatile void *region0;      /* offset 4 and region1 at 12 */
    size_t region0Size;
    volatile void *region1;
    size_t region1Size;
} DeviceResources;

#if UINTPTR_MAX == 0xFFFFFFFFu
#ifdef __cplusplus
static_assert(offsetof(DeviceResources, region0) == 4, "region0 at byte 4");
static_assert(offsetof(DeviceResources, region1) == 12, "region1 at byte 12");
#else
_Static_assert(offsetof(DeviceResources, region0) == 4, "region0 at byte 4");
_Static_assert(offsetof(DeviceResources, region1) == 12, "region1 at byte 12");
#endif
#endif

HUDAQHANDLE HudaqOpenDevice(const char *name, int order, int flags);
void HudaqCloseDevice(HUDAQHANDLE h);
const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE h);
/* Negative on failure; size is the buffer's size in bytes. */
int HudaqGetDMAinfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size);
/* 1 when an interrupt came, 0 at the time-out, negative for a bad handle. */
int HudaqWaitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags);

#ifdef __cplusplus
}
#endif

#endif
