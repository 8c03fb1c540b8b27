#pragma once
// The HUDAQ device library, loaded at run time by name with its five
// functions resolved by name. A library that cannot be loaded, or lacks a
// function, is logged once at level 2 (E) and then behaves as a machine
// without a card: no device opens, and every call on a handle fails.

#include "hudaq.h"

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
    const DeviceResources *deviceResources(HUDAQHANDLE h) const;
    int dmaInfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size) const;
    int waitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags) const;

private:
    bool resolve(void *library);

    std::string name_;
    decltype(&HudaqOpenDevice) open_ = nullptr;
    decltype(&HudaqCloseDevice) close_ = nullptr;
    decltype(&HudaqGetDeviceResources) resources_ = nullptr;
    decltype(&HudaqGetDMAinfo) dmaInfo_ = nullptr;
    decltype(&HudaqWaitForIrq) wait_ = nullptr;
};

// The library named by the environment variable HUDAQ_LIBRARY, else the
// vendor's; loaded on the first call, thread-safely, and only then.
const HudaqLibrary &hudaqLibrary();
