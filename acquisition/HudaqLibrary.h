// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HUDAQ device library, loaded at run time by name with its five
// functions resolved by name. A library that cannot be loaded, or lacks a
// function, is logged once at level 2 (E) and then behaves as a machine
// without a card: no device opens, and every call on a handle fails.
// What a loaded library hands back is outside input too: a resource record or
// DMA buffer the program cannot use safely is refused (logged at level 2 (E)
// the first time each kind of fault is seen) and given to the caller as a
// null record or a failed HudaqGetDMAinfo.

#include "hudaq.h"

#include <atomic>
#include <cstdint>
#include <string>

// The vendor's library, used when HUDAQ_LIBRARY is not set; its name on
// this platform comes from the build (kits/hudaq).
inline constexpr char HUDAQ_VENDOR_LIBRARY[] = QUORVEL_HUDAQ_VENDOR_LIBRARY;

class HudaqLibrary {
public:
    // Loads the library and resolves the five functions. A loaded library
    // stays loaded for the life of the process: a thread that did not end
    // in time may still be inside it.
    explicit HudaqLibrary(const char *name);
    HudaqLibrary(const HudaqLibrary &) = delete;
    HudaqLibrary &operator=(const HudaqLibrary &) = delete;

    bool loaded() const { return open_ != nullptr; }
    const std::string &name() const { return name_; }

    // The five functions; without a library: 0, nothing, null, -1, -1.
    HUDAQHANDLE openDevice(const char *name, int order, int flags) const;
    void closeDevice(HUDAQHANDLE h) const;
    // Null also for a record with a null region, or with a region smaller
    // than the registers the program uses.
    const DeviceResources *deviceResources(HUDAQHANDLE h) const;
    // -1 also for a buffer without a host address, too small for the DMA
    // descriptor, or whose bus addresses would wrap past 2^64.
    int dmaInfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size) const;
    int waitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags) const;

    // Whether a DMA buffer of bufferSize bytes holds the descriptor at offset
    // and byteCount pixel bytes behind it; refused (logged the first time)
    // when it does not.
    bool transferFits(uint32_t frameId, uint32_t bufferSize, uint32_t offset, uint32_t byteCount) const;

private:
    enum Refusal : uint32_t {
        NullRegion0 = 1,  // region1: the next bit
        SmallRegion0 = 4,  // region1: the next bit
        NoHostAddress = 16,
        BufferBelowDescriptor = 32,
        BusAddressWraps = 64,
        FrameBeyondBuffer = 128,
    };

    bool resolve(void *library);
    bool usable(HUDAQHANDLE h, const DeviceResources &record) const;
    bool usable(HUDAQHANDLE h, uint64_t busAddress, const void *hostAddress, uint32_t size) const;
    // True the first time in this library's life that `refusal` happens.
    bool firstTime(Refusal refusal) const;

    std::string name_;
    decltype(&HudaqOpenDevice) open_ = nullptr;
    decltype(&HudaqCloseDevice) close_ = nullptr;
    decltype(&HudaqGetDeviceResources) resources_ = nullptr;
    decltype(&HudaqGetDMAinfo) dmaInfo_ = nullptr;
    decltype(&HudaqWaitForIrq) wait_ = nullptr;
    mutable std::atomic<uint32_t> refused_{0};
};

// The library named by the environment variable HUDAQ_LIBRARY, else the
// vendor's; loaded on the first call, thread-safely, and only then.
const HudaqLibrary &hudaqLibrary();
// Its name, without loading it.
std::string hudaqLibraryName();
