#include "HudaqLibrary.h"

#include "DynamicLibrary.h"
#include "LogMessage.h"

#include <cstdlib>

namespace {

template <typename Function>
bool resolveOne(void *library, const char *symbol, Function *function, const std::string &libraryName)
{
    std::string error;
    *function = reinterpret_cast<Function>(findSymbol(library, symbol, &error));
    if (!*function)
        LogMessage(Error, "The HUDAQ library \"%s\" lacks %s: %s", libraryName.c_str(), symbol,
                   error.c_str())
            .send();
    return *function != nullptr;
}

}  // namespace

HudaqLibrary::HudaqLibrary(const char *name) : name_(name)
{
    std::string error;
    void *library = loadLibrary(name, &error);
    if (!library) {
        LogMessage(Error, "Cannot load the HUDAQ library \"%s\": %s", name, error.c_str()).send();
        return;
    }
    if (!resolve(library)) {
        open_ = nullptr;
        close_ = nullptr;
        resources_ = nullptr;
        dmaInfo_ = nullptr;
        wait_ = nullptr;
        unloadLibrary(library);
    }
}

bool HudaqLibrary::resolve(void *library)
{
    // Stops at the first missing function: one line per library.
    return resolveOne(library, "HudaqOpenDevice", &open_, name_) &&
           resolveOne(library, "HudaqCloseDevice", &close_, name_) &&
           resolveOne(library, "HudaqGetDeviceResources", &resources_, name_) &&
           resolveOne(library, "HudaqGetDMAinfo", &dmaInfo_, name_) &&
           resolveOne(library, "HudaqWaitForIrq", &wait_, name_);
}

HUDAQHANDLE HudaqLibrary::openDevice(const char *name, int order, int flags) const
{
    return open_ ? open_(name, order, flags) : 0;
}

void HudaqLibrary::closeDevice(HUDAQHANDLE h) const
{
    if (open_)
        close_(h);
}

const DeviceResources *HudaqLibrary::deviceResources(HUDAQHANDLE h) const
{
    return open_ ? resources_(h) : nullptr;
}

int HudaqLibrary::dmaInfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size) const
{
    return open_ ? dmaInfo_(h, busAddress, hostAddress, size) : -1;
}

int HudaqLibrary::waitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags) const
{
    return open_ ? wait_(h, timeoutMs, flags) : -1;
}

const HudaqLibrary &hudaqLibrary()
{
    static const HudaqLibrary library([] {
        // An empty name would make the loader hand back the program itself.
        const char *name = std::getenv("HUDAQ_LIBRARY");
        return name && *name ? name : HUDAQ_VENDOR_LIBRARY;
    }());
    return library;
}
