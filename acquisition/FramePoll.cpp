// SPDX-License-Identifier: GPL-3.0-or-later
#include "FramePoll.h"

#include "BitErrorRate.h"
#include "FrameTransfer.h"
#include "FrameVerification.h"
#include "HudaqLibrary.h"
#include "LogMessage.h"
#include "StatisticsClock.h"
#include "kits/stamp/Prbs31.h"

namespace {

// The descriptor goes at the very start of the DMA buffer.
constexpr uint32_t DescriptorOffset = 0;
constexpr uint64_t BytesPerPixel = 4;

// A frame whose stamp (of its own size) names a PRBS payload, checked bit
// for bit; nothing for other frames.
std::optional<BitErrors> payloadBitErrors(const uint32_t *pixels, FrameSize size, const VerifiedFrame &frame)
{
    const stamp::StampFields &f = frame.fields;
    // A torn frame is checked too, so its damaged words count as bit errors. The stamp's size must
    // equal the frame's, because the payload length below is worked out from the frame's size.
    if ((frame.check != FrameCheck::Verified && frame.check != FrameCheck::Torn) || !f.extended ||
        !(f.flags & stamp::StampPrbsPayload) || f.width != size.width || f.height != size.height)
        return std::nullopt;
    const size_t words = size_t(size.width) * size.height - stamp::StampExtendedWords;
    // Each pixel is one 32-bit word, so 1000 payload words count as 32000 bits. The stamp's seed
    // selects the sequence the words are compared with.
    return BitErrors{uint64_t(words) * 32, stamp::prbsBitErrors(pixels + stamp::StampExtendedWords, words, f.seed)};
}

// The fetched frame into the pictures, verified on the way when counted.
void takeFetched(PolledFrame &polled, FramePictures *pictures, FrameStatistics *statistics)
{
    const auto *pixels = static_cast<const uint32_t *>(polled.pixels);
    // Without statistics the frame is only copied for display, and polled.check stays empty.
    if (!statistics) {
        if (pictures)
            pictures->take(pixels, nullptr);
        return;
    }
    VerifiedFrame result{};
    stamp::StampReader reader;
    reader.begin(pixels, polled.size.width, polled.size.height);
    // The reader's sums are used only when take() reports that every row reached it. Otherwise, or
    // without pictures, verifyFrame reads the whole frame again from its start.
    if (pictures && pictures->take(pixels, &reader))
        result = {frameCheck(reader.finish(), reader.fields(), polled.frameId), reader.fields()};
    else
        result = verifyFrame(pixels, polled.size.width, polled.size.height, polled.frameId);
    polled.check = result.check;
    statistics->checked(result.check, polled.frameId, result.fields);
    if (const auto bits = payloadBitErrors(pixels, polled.size, result))
        statistics->payloadChecked(bits->bits, bits->errors);
}

}  // namespace

// Works in 64 bits so that a large size is refused instead of wrapping: 65536 x 16384 pixels need
// 2^32 bytes, one more than UINT32_MAX. With no known buffer size, only that 32-bit limit applies.
std::optional<uint32_t> fetchableBytes(FrameSize size, std::optional<uint32_t> bufferSize)
{
    const uint64_t bytes = uint64_t(size.width) * size.height * BytesPerPixel;
    uint64_t room = UINT32_MAX;
    if (bufferSize) {
        const uint64_t used = DescriptorOffset + DMA_DESCRIPTOR_SIZE;
        // A buffer no larger than the descriptor leaves no room; a plain subtraction would wrap to
        // a huge one.
        room = *bufferSize > used ? *bufferSize - used : 0;
    }
    if (bytes > room)
        return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

// The result tells three outcomes apart: empty when there is nothing new to store, toStore with
// null pixels when a new frame was refused or its transfer failed, and toStore with pixels when it
// was fetched. Acquisition::fetchLoop counts only the last kind towards its limit.
PolledFrame pollFrame(HUDAQHANDLE device, uint32_t &lastFrameId, uint32_t frameCount, FramePictures *pictures,
                      FrameStatistics *statistics)
{
    if (statistics) {
        statistics->reportPending();
        statistics->beginPoll();
    }
    const HudaqLibrary &library = hudaqLibrary();
    const DeviceResources *card = library.deviceResources(device);
    if (!card) {
        if (statistics)
            statistics->noResources();
        return {};
    }
    uint64_t busAddress = 0;
    void *hostAddress = nullptr;
    uint32_t bufferSize = 0;
    const bool bufferKnown = library.dmaInfo(device, &busAddress, &hostAddress, &bufferSize) >= 0;

    const FrameSize size = readFrameFormat(*card);
    if (statistics)
        statistics->frameFormat(size);
    // Leaving here keeps lastFrameId as it was, so the next poll can still fetch this frame.
    const std::optional<uint32_t> byteCount =
        fetchableBytes(size, bufferKnown ? std::optional(bufferSize) : std::nullopt);
    // A frame that cannot be fetched gets no picture either.
    if (byteCount && pictures && !pictures->fit(size))
        return {};

    const uint32_t frameId = readFrameId(*card);
    if (frameId == lastFrameId) {
        LogMessage(Info, "No new frame ready %X.", frameId).send();
        if (statistics)
            statistics->repeat(frameId);
        return {};
    }
    // Recorded before the tests and the transfer, so a frame that fails is not tried again: if 7
    // fails to transfer, the next poll that reads 7 takes it as a repeat.
    lastFrameId = frameId;
    if (isWrongFrameId(frameId)) {
        LogMessage(Error, "Wrong frame %X.", frameId).send();
        if (statistics)
            statistics->wrongFrame(frameId);
        return {};
    }
    if (statistics)
        statistics->newIdentifier(frameId);

    PolledFrame polled{true, size, nullptr, frameId, std::nullopt};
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
        if (statistics)
            statistics->refused(frameId, size);
        return polled;
    }
    LogMessage(Debug, "Loading frame #%d, %ux%u.", static_cast<int>(frameCount), size.width, size.height).send();
    const int64_t start = statistics ? statisticsNow() : 0;
    polled.pixels = transferFrame(device, DescriptorOffset, frameId, *byteCount);
    if (!polled.pixels) {
        // The flag says that the buffer's size was unknown, so the frame had been held against the
        // 32-bit limit alone.
        if (statistics)
            statistics->transferFailed(frameId, !bufferKnown);
        return polled;
    }
    if (statistics)
        statistics->transferred(uint64_t(statisticsNow() - start));
    // Runs after the duration is taken, so copying and verifying do not count as transfer time.
    takeFetched(polled, pictures, statistics);
    return polled;
}
