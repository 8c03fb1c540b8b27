#include "FramePoll.h"

#include "FramePictures.h"
#include "FrameTransfer.h"
#include "HudaqLibrary.h"
#include "LogMessage.h"

namespace {

// The descriptor goes at the very start of the DMA buffer.
constexpr uint32_t DescriptorOffset = 0;
constexpr uint64_t BytesPerPixel = 4;

}  // namespace

std::optional<uint32_t> fetchableBytes(FrameSize size, std::optional<uint32_t> bufferSize)
{
    const uint64_t bytes = uint64_t(size.width) * size.height * BytesPerPixel;
    uint64_t room = UINT32_MAX;
    if (bufferSize) {
        const uint64_t used = DescriptorOffset + DMA_DESCRIPTOR_SIZE;
        room = *bufferSize > used ? *bufferSize - used : 0;
    }
    if (bytes > room)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

PolledFrame pollFrame(HUDAQHANDLE device, uint32_t &lastFrameId, uint32_t frameCount,
                      std::unique_ptr<QImage> &image, std::unique_ptr<QImage> &spare)
{
    const HudaqLibrary &library = hudaqLibrary();
    const DeviceResources *card = library.deviceResources(device);
    if (!card)
        return {};
    uint64_t busAddress = 0;
    void *hostAddress = nullptr;
    uint32_t bufferSize = 0;
    const bool bufferKnown = library.dmaInfo(device, &busAddress, &hostAddress, &bufferSize) >= 0;

    const FrameSize size = readFrameFormat(*card);
    const std::optional<uint32_t> byteCount =
        fetchableBytes(size, bufferKnown ? std::optional(bufferSize) : std::nullopt);
    // A frame that cannot be fetched gets no picture either.
    if (byteCount && !fitPicture(image, size))
        return {};

    const uint32_t frameId = readFrameId(*card);
    if (frameId == lastFrameId) {
        LogMessage(Info, "No new frame ready %X.", frameId).send();
        return {};
    }
    lastFrameId = frameId;
    if (isWrongFrameId(frameId)) {
        LogMessage(Error, "Wrong frame %X.", frameId).send();
        return {};
    }

    PolledFrame polled{true, size, nullptr};
    if (!byteCount) {
        const auto bytes = static_cast<unsigned long long>(size.width) * size.height * BytesPerPixel;
        if (bufferKnown)
            LogMessage(Error, "Frame %X of %ux%u pixels not fetched: its %llu bytes do not fit in the DMA buffer of %u bytes.",
                       frameId, size.width, size.height, bytes, bufferSize)
                .send();
        else
            LogMessage(Error, "Frame %X of %ux%u pixels not fetched: its %llu bytes exceed a 32-bit byte count.",
                       frameId, size.width, size.height, bytes)
                .send();
        return polled;
    }
    LogMessage(Debug, "Loading frame #%d, %ux%u.", static_cast<int>(frameCount), size.width, size.height).send();
    polled.pixels = transferFrame(device, DescriptorOffset, frameId, *byteCount);
    if (polled.pixels)
        takeFrame(image, spare, polled.pixels);
    return polled;
}
