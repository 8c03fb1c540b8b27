// SPDX-License-Identifier: GPL-3.0-or-later
#include "HudaqLibrary.h"

#include "DynamicLibrary.h"
#include "GrabberRegisters.h"
#include "LibraryCall.h"
#include "LogMessage.h"
#include "hudaq_library_variable.h"
#include "kits/files/Environment.h"


namespace {

// Loads the device library, resolves its functions into pointers and wraps each call with a check
// of what comes back. The constructor leaves either all five pointers set or all null, so the
// wrappers test open_ alone. Resource records and DMA buffers pass through the usable overloads
// before a caller gets them, and transferFits checks a single frame against the buffer. These
// refusals share the bit set refused_, which limits each kind to one log line.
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
        // A failed resolve may have filled the first pointers already, open_ among them. All are
        // cleared before the unload, so that loaded() turns false and no wrapper calls into
        // unmapped code.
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
    // Handle 0 stands for no device, so a missing library looks like a failed open.
    if (!open_)
        return 0;
    const LibraryCallScope scope(LibraryCall::OpenDevice);
    return open_(name, order, flags);
}

void HudaqLibrary::closeDevice(HUDAQHANDLE h) const
{
    if (!open_)
        return;
    const LibraryCallScope scope(LibraryCall::CloseDevice);
    close_(h);
}

const DeviceResources *HudaqLibrary::deviceResources(HUDAQHANDLE h) const
{
    const DeviceResources *record = nullptr;
    if (open_) {
        const LibraryCallScope scope(LibraryCall::GetDeviceResources);
        record = resources_(h);
    }
    // The check runs after the scope above has closed, so its logging does not count as time
    // inside the library call. The pointer passed on is the library's own record, not a copy.
    return record && usable(h, *record) ? record : nullptr;
}

int HudaqLibrary::dmaInfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size) const
{
    if (!open_)
        return -1;
    int result = -1;
    {
        const LibraryCallScope scope(LibraryCall::GetDMAinfo);
        result = dmaInfo_(h, busAddress, hostAddress, size);
    }
    // The three outputs are examined only after the library reported success; on failure they may
    // hold nothing useful.
    if (result < 0)
        return result;
    // After a refusal the outputs still hold the refused values, so callers must go by the result
    // and not by a non-null address.
    return usable(h, *busAddress, *hostAddress, *size) ? result : -1;
}

bool HudaqLibrary::usable(HUDAQHANDLE h, const DeviceResources &record) const
{
    struct Region {
        int number;
        volatile void *address;
        size_t size;
        uint32_t used;
    };
    // The needed sizes end with the highest register used: 0xB4 + 4 = 184 bytes for region0 and
    // 0x5084 + 4 = 20616 for region1.
    const Region regions[] = {{0, record.region0, record.region0Size, REGION0_USED_BYTES},
                              {1, record.region1, record.region1Size, REGION1_USED_BYTES}};
    for (const Region &region : regions) {
        if (!region.address) {
            // The shift picks the bit per region: region1 gives 1 << 1 = 2 here and 4 << 1 = 8 for
            // the size check below, so the four faults are logged independently.
            if (firstTime(Refusal(NullRegion0 << region.number)))
                LogMessage(Error, "The device library's resources for device %u are refused: region%d is null.",
                           h, region.number)
                    .send();
            return false;
        }
        if (region.size < region.used) {
            if (firstTime(Refusal(SmallRegion0 << region.number)))
                LogMessage(Error,
                           "The device library's resources for device %u are refused: region%d has %zu bytes, "
                           "fewer than the %u bytes of the registers used.",
                           h, region.number, region.size, region.used)
                    .send();
            return false;
        }
    }
    return true;
}

bool HudaqLibrary::usable(HUDAQHANDLE h, uint64_t busAddress, const void *hostAddress, uint32_t size) const
{
    if (!hostAddress) {
        if (firstTime(NoHostAddress))
            LogMessage(Error, "The device library's DMA buffer for device %u is refused: it has no host address.", h)
                .send();
        return false;
    }
    // Has to precede the wrap check: with size at least 32, the size - 1 there cannot underflow.
    if (size < DMA_DESCRIPTOR_SIZE) {
        if (firstTime(BufferBelowDescriptor))
            LogMessage(Error,
                       "The device library's DMA buffer for device %u is refused: its %u bytes cannot hold "
                       "the %u-byte DMA descriptor.",
                       h, size, DMA_DESCRIPTOR_SIZE)
                .send();
        return false;
    }
    // Compares without adding, since the sum itself could wrap. For 4096 bytes the highest address
    // accepted is 0xFFFFFFFFFFFFF000, whose last byte lies exactly at 2^64 - 1.
    if (busAddress > UINT64_MAX - (size - 1)) {
        if (firstTime(BusAddressWraps))
            LogMessage(Error,
                       "The device library's DMA buffer for device %u is refused: %u bytes at bus address "
                       "%016llX would wrap past 2^64.",
                       h, size, static_cast<unsigned long long>(busAddress))
                .send();
        return false;
    }
    return true;
}

bool HudaqLibrary::transferFits(uint32_t frameId, uint32_t bufferSize, uint32_t offset, uint32_t byteCount) const
{
    // The 64-bit sum keeps a large offset from wrapping: 0xFFFFFFF0 + 32 would be 16 in 32 bits
    // and seem to fit. A frame that fills the buffer to its last byte is accepted.
    if (uint64_t{offset} + DMA_DESCRIPTOR_SIZE + byteCount <= bufferSize)
        return true;
    // Later frames that do not fit are refused without a log line, whatever their identifier or
    // size.
    if (firstTime(FrameBeyondBuffer))
        LogMessage(Error,
                   "Frame %X not fetched: the DMA buffer of %u bytes cannot hold the descriptor at offset %u "
                   "and %u bytes of pixels behind it.",
                   frameId, bufferSize, offset, byteCount)
            .send();
    return false;
}

bool HudaqLibrary::firstTime(Refusal refusal) const
{
    // fetch_or sets the bit and returns the earlier value in one step, so of two threads meeting
    // the same fault at once only one logs it. The bits belong to the library, not to a device: a
    // second handle with the same fault stays silent.
    return (refused_.fetch_or(refusal) & refusal) == 0;
}

int HudaqLibrary::waitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int flags) const
{
    // The same value as a failed wait; it returns at once, without waiting out timeoutMs.
    if (!open_)
        return -1;
    const LibraryCallScope scope(LibraryCall::WaitForIrq);
    return wait_(h, timeoutMs, flags);
}

std::string hudaqLibraryName()
{
    // An empty name would make the loader hand back the program itself.
    const auto name = environmentVariable(HUDAQ_LIBRARY_VARIABLE);
    // Both an unset and an empty variable lead to the vendor's library.
    return name && !name->empty() ? *name : std::string(HUDAQ_VENDOR_LIBRARY);
}

const HudaqLibrary &hudaqLibrary()
{
    // A failed load is kept as well: later calls get the same empty library and do not try again.
    // The temporary name lives until the constructor, which copies it, has finished.
    static const HudaqLibrary library(hudaqLibraryName().c_str());
    return library;
}
