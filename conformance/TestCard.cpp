// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestCard.h"

#include "HudaqArguments.h"

#include <cinttypes>
#include <cstdio>

namespace conformance {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool TestCard::dmaBuffer(DmaBuffer &buffer) const
{
    // The library hands the address out as a void pointer, so it goes through a local and reaches
    // the buffer only on success.
    void *host = nullptr;
    if (library.dmaInfo(handle, &buffer.busAddress, &host, &buffer.size) < 0)
        return false;
    buffer.host = static_cast<unsigned char *>(host);
    return true;
}

int TestCard::wait(uint32_t timeoutMs) const { return library.waitForIrq(handle, timeoutMs, HUDAQ_WAIT_FLAGS); }

uint32_t frameBits(const TestCard &card, const DeviceResources &regs)
{
    card.letCardSee();
    return readFrameInterrupts(regs);
}

uint32_t waitForBits(const TestCard &card, const DeviceResources &regs, uint32_t wanted, uint32_t timeoutMs)
{
    const Clock::time_point start = Clock::now();
    uint32_t bits = frameBits(card, regs);
    while ((bits & wanted) != wanted) {
        // Worked out anew on each pass, so waits that end early do not lengthen the whole. With
        // 2000 ms allowed and 1500.4 gone, 499.6 are left and the wait is 500: the added 1 keeps a
        // last fraction from becoming a wait of 0.
        const double left = timeoutMs - msSince(start);
        if (left <= 0)
            break;
        card.wait(uint32_t(left) + 1);
        // The register decides, not the result of the wait, which may have ended for another bit
        // or for none.
        bits = frameBits(card, regs);
    }
    return bits;
}

InterruptLog logInterrupts(const TestCard &card, const DeviceResources &regs, uint32_t windowMs)
{
    InterruptLog log;
    const Clock::time_point start = Clock::now();
    log.firstFrameId = readFrameId(regs);
    for (;;) {
        const double left = windowMs - msSince(start);
        if (left <= 0)
            break;
        card.wait(uint32_t(left) + 1);
        // A bit tells that a channel interrupted, not how often: two frames of one channel between
        // two reads give one entry in the log.
        const uint32_t bits = readFrameInterrupts(regs);
        const double at = msSince(start);
        if (bits & IRQ_FRAME_CH1)
            log.times[0].push_back(at);
        if (bits & IRQ_FRAME_CH2)
            log.times[1].push_back(at);
        // Acknowledges just the bits read above, so a channel that was not logged in this pass is
        // not acknowledged unseen.
        acknowledgeFrameInterrupts(regs, bits);
        log.lastFrameId = readFrameId(regs);
        log.wrongFrameId = log.wrongFrameId || isWrongFrameId(log.lastFrameId);
    }
    // Read once more at the end, so that the last identifier belongs to the window's close even if
    // the loop made no pass. The first one is checked here too, as the loop does not look at it.
    log.lastFrameId = readFrameId(regs);
    log.wrongFrameId = log.wrongFrameId || isWrongFrameId(log.firstFrameId) || isWrongFrameId(log.lastFrameId);
    return log;
}

void quietCard(const TestCard &card)
{
    if (card.handle == 0)
        return;
    const DeviceResources *regs = card.registers();
    if (!regs)
        return;
    writeVideoControl(*regs, videoStopWord(false));
    endFrameTransfer(*regs);
    // Acknowledged after both stops, so that bits raised while they were being written are
    // included.
    acknowledgeFrameInterrupts(*regs, IRQ_FRAME_BITS);
    card.letCardSee();
}

LiveFrame liveFrame(const TestCard &card, const DeviceResources &regs, bool dualPixel)
{
    LiveFrame frame;
    writeVideoControl(regs, videoStartWord(dualPixel));
    const uint32_t bits = waitForBits(card, regs, IRQ_FRAME_CH1, FirstInterruptMs);
    // Acknowledges whatever was seen, which may include channel 2, although channel 1 alone was
    // waited for.
    acknowledgeFrameInterrupts(regs, bits);
    frame.live = bits & IRQ_FRAME_CH1;
    // Format and identifier are filled in even when no interrupt came, so values other than zero
    // do not mean a live frame; the live flag does.
    const FrameSize size = readFrameFormat(regs);
    frame.width = size.width;
    frame.height = size.height;
    frame.frameId = readFrameId(regs);
    return frame;
}

std::string hex(uint64_t value)
{
    // The longest text is "0x", 16 digits and the ending null, 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

std::string ms(double milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", milliseconds);
    return text;
}

}  // namespace conformance
