// SPDX-License-Identifier: GPL-3.0-or-later
// Video: the start and stop words, the frame's format and identifier, and
// the dual-pixel bit.

#include "ConformanceAreas.h"
#include "FrameTransfer.h"
#include "TestCard.h"
#include "kits/stamp/FrameStamp.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace conformance {

namespace {

// How one channel behaved over a window. The mean stays 0 with fewer than two interrupts, as there
// is no interval to measure.
struct ChannelRate {
    size_t interrupts = 0;
    double meanMs = 0;    // interval
    double longestMs = 0; // the longest interval, the start and the end of the window included
};

// Expects times in rising order, in ms from the window's start. With 10, 26 and 42 in a window of
// 50, the mean is (42 - 10) / 2 = 16 and the longest gap is the largest of 10, 16, 16 and 8, so
// 16.
ChannelRate rateOf(const std::vector<double> &times, double windowMs)
{
    ChannelRate rate;
    rate.interrupts = times.size();
    if (times.size() >= 2)
        rate.meanMs = (times.back() - times.front()) / double(times.size() - 1);
    // Starting from 0 makes the wait for the first interrupt a gap like the others, so a channel
    // that starts late shows it.
    double previous = 0;
    for (double t : times) {
        rate.longestMs = std::max(rate.longestMs, t - previous);
        previous = t;
    }
    // The stretch after the last interrupt counts too, so a channel that dies midway is noticed.
    // Without interrupts the longest gap is the whole window.
    rate.longestMs = std::max(rate.longestMs, windowMs - previous);
    return rate;
}

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

Result testFormat(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    DmaBuffer buffer;
    card.dmaBuffer(buffer);
    const LiveFrame frame = liveFrame(card, regs);
    // Four bytes a pixel, and the descriptor shares the buffer with the frame: 1920 x 1080 needs
    // 8294400 bytes plus DMA_DESCRIPTOR_SIZE. The sum is made in 64 bits so that large sizes read
    // from the register do not wrap round and seem to fit.
    const uint64_t needed = uint64_t(frame.width) * frame.height * 4 + DMA_DESCRIPTOR_SIZE;
    const std::string size = std::to_string(frame.width) + " x " + std::to_string(frame.height);
    const std::vector<Figure> figures{{"width", double(frame.width)},
                                      {"height", double(frame.height)},
                                      {"buffer_bytes", double(buffer.size)}};
    // Checked before the fit, because a frame without pixels needs no more than the descriptor and
    // could pass for one that fits.
    if (frame.width == 0 || frame.height == 0)
        return Result::fail("FRAME_FORMAT names " + size, figures);
    if (needed > buffer.size)
        return Result::fail("FRAME_FORMAT names " + size + ": " + std::to_string(needed) +
                                " bytes with the descriptor, more than the DMA buffer's " + std::to_string(buffer.size),
                            figures);
    return Result::ok(size + ", " + std::to_string(needed) + " of the buffer's " + std::to_string(buffer.size) +
                          " bytes",
                      figures);
}

// Logs both channels over one window and judges them in turn, first by the number of interrupts
// and then by their steadiness. The mean intervals it leaves in the card are what testStop takes
// its grace from, so this test has to run before that one.
Result testStart(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    const InterruptLog log = logInterrupts(card, regs, VideoWindowMs);
    std::string seen;
    std::vector<Figure> figures;
    for (int c = 0; c < 2; ++c) {
        const ChannelRate rate = rateOf(log.times[c], VideoWindowMs);
        const std::string channel = "channel " + std::to_string(c + 1);
        // A mean of 16 ms gives 62.5 fps; without a mean the rate is reported as 0 instead of
        // dividing by zero.
        const double fps = rate.meanMs > 0 ? 1000.0 / rate.meanMs : 0;
        // The figures are added before the checks, so a failing result still carries them. If
        // channel 1 fails, channel 2 is not judged and has no figures.
        figures.push_back({"channel" + std::to_string(c + 1) + "_interrupts", double(rate.interrupts)});
        figures.push_back({"channel" + std::to_string(c + 1) + "_fps", fps});
        figures.push_back({"channel" + std::to_string(c + 1) + "_longest_ms", rate.longestMs});
        if (rate.interrupts < MinWindowInterrupts)
            return Result::fail(channel + " raised " + std::to_string(rate.interrupts) + " frame interrupts in " +
                                    std::to_string(VideoWindowMs) + " ms after the start word (at least " +
                                    std::to_string(MinWindowInterrupts) + " expected)",
                                figures);
        // The limit follows the channel's own mean, so the same factor serves slow and fast video
        // modes.
        if (rate.longestMs > GapFactor * rate.meanMs)
            return Result::fail(channel + "'s interrupts are not steady: a gap of " + fixed(rate.longestMs, 1) +
                                    " ms against a mean interval of " + fixed(rate.meanMs, 1) + " ms",
                                figures);
        // Stored only once the channel has passed both checks; a channel that fails keeps the
        // value it had.
        card.periodMs[c] = rate.meanMs;
        seen += (c ? ", " : "") + channel + " " + fixed(fps, 2) + " fps";
    }
    return Result::ok(seen, figures);
}

Result testFrameId(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    const InterruptLog log = logInterrupts(card, regs, VideoWindowMs);
    // Unsigned, so an identifier that went backwards gives a huge advance: from 10 to 8 is
    // 4294967294, which fails the upper limit below.
    const uint32_t advance = log.lastFrameId - log.firstFrameId;
    const size_t interrupts = log.times[0].size();
    const std::vector<Figure> figures{{"advance", double(advance)}, {"channel1_interrupts", double(interrupts)}};
    const std::string seen = "FRAME_ID went from " + hex(log.firstFrameId) + " to " + hex(log.lastFrameId) + " (+" +
                             std::to_string(advance) + ") over " + std::to_string(interrupts) +
                             " channel 1 interrupts";
    if (log.wrongFrameId)
        return Result::fail(seen + ", with identifiers whose top 16 bits are all set", figures);
    // Two frames between two looks are one interrupt seen: a few more
    // frames than interrupts are the host's, not the card's.
    const size_t slack = std::max<size_t>(2, interrupts / 4);
    // The advance may be one short of the interrupts, since the first identifier may already be
    // that of the frame whose interrupt is logged first. With 100 interrupts the slack is 25, so
    // advances from 99 to 125 pass; with 4 it is the minimum of 2, so 3 to 6 pass.
    if (advance + 1 < interrupts || advance > interrupts + slack)
        return Result::fail(seen, figures);
    return Result::ok(seen, figures);
}

Result testStop(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    writeVideoControl(regs, videoStartWord(false));
    // Waits for a frame bit from both channels, so that the stop word meets video that is running
    // and not video still starting.
    waitForBits(card, regs, IRQ_FRAME_BITS, FirstInterruptMs);
    // The slower channel sets the grace, as its last frame can take longest to arrive. Both
    // periods are 0 until testStart has measured them, which would leave a grace of 1 ms.
    const double periodMs = std::max(card.periodMs[0], card.periodMs[1]);
    // The added 1 makes up for the fraction the cast cuts off: two periods of 16.7 ms are 33.4,
    // which become 34.
    const uint32_t graceMs = uint32_t(StopPeriods * periodMs) + 1;
    writeVideoControl(regs, videoStopWord(false));
    // Frames already under way may still come within the grace.
    logInterrupts(card, regs, graceMs);
    // The log of the grace is dropped, but the acknowledgements made during it matter: a bit still
    // set from a frame before the stop would otherwise be counted here as a late one.
    const InterruptLog after = logInterrupts(card, regs, StopQuietMs);
    const size_t late[2] = {after.times[0].size(), after.times[1].size()};
    const std::vector<Figure> figures{{"channel1_after_stop", double(late[0])},
                                      {"channel2_after_stop", double(late[1])},
                                      {"grace_ms", double(graceMs)}};
    if (late[0] + late[1] != 0)
        return Result::fail("in the " + std::to_string(StopQuietMs) + " ms from " + std::to_string(graceMs) +
                                " ms (two periods) after the stop word, channel 1 raised " + std::to_string(late[0]) +
                                " and channel 2 " + std::to_string(late[1]) + " frame interrupts",
                            figures);
    return Result::ok("no frame interrupt from " + std::to_string(graceMs) + " ms after the stop word on", figures);
}

Result testDualPixel(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    // Both settings are tried, so a flag that stays the same whatever the start word says fails
    // one of the two passes. Single pixel comes last, which leaves the card with the start word
    // the other video tests use.
    for (const bool dual : {true, false}) {
        // The first frame after the word may have begun before it.
        LiveFrame frame = liveFrame(card, regs, dual);
        // The second call writes the same word again and waits for another interrupt; its frame
        // replaces the first and is the one fetched and judged.
        frame = liveFrame(card, regs, dual);
        const auto *pixels = static_cast<const uint32_t *>(transferFrame(card.handle, 0, frame.frameId,
                                                                         frame.byteCount()));
        if (!pixels)
            return Result::fail("frame " + hex(frame.frameId) + " was not transferred");
        stamp::StampFields fields;
        // A frame without a stamp says nothing about the card's pixel mode, so the result is not
        // supported rather than failed.
        if (stamp::readStamp(pixels, frame.width, frame.height, &fields) == stamp::StampCheck::Missing)
            return Result::notSupported("the card's frames carry no stamp");
        // Checked before the flags are used, since a stamp that is not extended has no dual-pixel
        // flag to trust.
        if (!fields.extended)
            return Result::notSupported("the frames' stamp carries no dual-pixel flag");
        const bool shown = fields.flags & stamp::StampDualPixel;
        if (shown != dual)
            return Result::fail("with the start word " + hex(videoStartWord(dual)) + ", frame " + hex(frame.frameId) +
                                " shows " + (shown ? "dual" : "single") + " pixel");
    }
    return Result::ok("frames show dual pixel after " + hex(videoStartWord(true)) + " and single pixel after " +
                      hex(videoStartWord(false)));
}

}  // namespace conformance
