// SPDX-License-Identifier: GPL-3.0-or-later
// DMA: the descriptor, the bytes the card writes, DMA_DONE, and many
// transfers in a row.

#include "ConformanceAreas.h"
#include "FrameTransfer.h"
#include "RegisterAccess.h"
#include "TestCard.h"
#include "kits/stamp/FrameStamp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace conformance {

namespace {

constexpr uint64_t FourGiB = 1ull << 32;

// Random bytes, new for every run, so that no stale data can pass as good.
std::vector<unsigned char> poison(size_t bytes)
{
    static std::mt19937 random{std::random_device{}()};
    std::vector<unsigned char> p(bytes);
    for (unsigned char &b : p)
        b = static_cast<unsigned char>(random());
    return p;
}

struct Timed {
    const unsigned char *pixels = nullptr;
    double ms = 0;
};

Timed timedTransfer(const TestCard &card, uint32_t offset, const LiveFrame &frame)
{
    const Clock::time_point start = Clock::now();
    const void *pixels = transferFrame(card.handle, offset, frame.frameId, frame.byteCount());
    return {static_cast<const unsigned char *>(pixels), msSince(start)};
}

std::string notCompleted(const LiveFrame &frame)
{
    return "the transfer of frame " + hex(frame.frameId) + " (" + std::to_string(frame.byteCount()) +
           " bytes) did not complete within the budget of " + std::to_string(TransferBudgetMs) + " ms";
}

// The live frame and the buffer, or why a DMA test cannot run.
struct Setup {
    const DeviceResources *regs = nullptr;
    DmaBuffer buffer;
    LiveFrame frame;
};

std::optional<Result> prepare(const TestCard &card, Setup &setup)
{
    setup.regs = card.registers();
    card.dmaBuffer(setup.buffer);
    setup.frame = liveFrame(card, *setup.regs);
    if (!setup.frame.live)
        return Result::fail("no channel 1 interrupt within " + std::to_string(FirstInterruptMs) +
                            " ms of the start word: no frame to fetch");
    return std::nullopt;
}

// The pixel bytes of transfers at offset that no run wrote. A byte is
// unwritten when it still holds the poison of every run: the poisons differ
// in every byte, so a written byte cannot match them all.
struct Unwritten {
    bool completed = true;
    size_t count = 0, first = 0, last = 0;
};

Unwritten unwrittenBytes(const TestCard &card, const Setup &s, uint32_t offset)
{
    const size_t bytes = s.frame.byteCount();
    unsigned char *pixels = s.buffer.host + offset + DMA_DESCRIPTOR_SIZE;
    const std::vector<unsigned char> first = poison(bytes);
    std::vector<unsigned char> kept(bytes, 1);
    Unwritten u;
    for (uint32_t run = 0; run < FillTransfers; ++run) {
        const unsigned char mask = static_cast<unsigned char>(run * 0x55);
        for (size_t i = 0; i < bytes; ++i)
            pixels[i] = first[i] ^ mask;
        if (!timedTransfer(card, offset, s.frame).pixels) {
            u.completed = false;
            return u;
        }
        for (size_t i = 0; i < bytes; ++i)
            kept[i] &= pixels[i] == (first[i] ^ mask);
    }
    for (size_t i = 0; i < bytes; ++i)
        if (kept[i]) {
            if (u.count++ == 0)
                u.first = i;
            u.last = i;
        }
    return u;
}

}  // namespace

Result testTransfer(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    const Timed t = timedTransfer(card, 0, s.frame);
    const std::vector<Figure> figures{{"elapsed_ms", t.ms}, {"bytes", double(s.frame.byteCount())}};
    if (!t.pixels)
        return Result::fail(notCompleted(s.frame) + " (" + ms(t.ms) + " waited)", figures);
    return Result::ok("frame " + hex(s.frame.frameId) + ", " + std::to_string(s.frame.byteCount()) + " bytes in " +
                          ms(t.ms),
                      figures);
}

Result testFill(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    const size_t bytes = s.frame.byteCount();
    const Unwritten u = unwrittenBytes(card, s, 0);
    if (!u.completed)
        return Result::fail(notCompleted(s.frame));
    const std::vector<Figure> figures{{"unwritten_bytes", double(u.count)}, {"bytes", double(bytes)}};
    if (u.count != 0)
        return Result::fail(std::to_string(u.count) + " of " + std::to_string(bytes) +
                                " pixel bytes were never written (bytes " + std::to_string(u.first) + " to " +
                                std::to_string(u.last) + " of the pixel area)",
                            figures);
    return Result::ok("all " + std::to_string(bytes) + " pixel bytes written in " + std::to_string(FillTransfers) +
                          " transfers over random poison",
                      figures);
}

Result testGuard(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    const uint64_t end = uint64_t(DMA_DESCRIPTOR_SIZE) + s.frame.byteCount();
    const size_t guard = size_t(std::min<uint64_t>(GuardBytes, s.buffer.size - end));
    const std::vector<unsigned char> after = poison(guard);
    std::memcpy(s.buffer.host + end, after.data(), guard);
    if (!timedTransfer(card, 0, s.frame).pixels)
        return Result::fail(notCompleted(s.frame));
    const DmaDescriptor expected = makeDmaDescriptor(s.buffer.busAddress, 0, s.frame.frameId, s.frame.byteCount());
    if (std::memcmp(s.buffer.host, &expected, sizeof expected) != 0)
        return Result::fail("the card wrote over the descriptor, before the pixel area");
    size_t changed = 0, firstAt = 0;
    for (size_t i = 0; i < guard; ++i)
        if (s.buffer.host[end + i] != after[i] && changed++ == 0)
            firstAt = i;
    const std::vector<Figure> figures{{"guard_bytes", double(guard)}, {"changed_bytes", double(changed)}};
    if (changed != 0)
        return Result::fail(std::to_string(changed) + " of the " + std::to_string(guard) +
                                " guard bytes past the byte count were written, the first " + std::to_string(firstAt) +
                                " bytes past it",
                            figures);
    return Result::ok("the descriptor and " + std::to_string(guard) + " guard bytes past the pixels unchanged",
                      figures);
}

Result testFrameFetched(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    const auto *pixels = reinterpret_cast<const uint32_t *>(timedTransfer(card, 0, s.frame).pixels);
    if (!pixels)
        return Result::fail(notCompleted(s.frame));
    stamp::StampFields fields;
    if (stamp::readStamp(pixels, s.frame.width, s.frame.height, &fields) == stamp::StampCheck::Missing)
        return Result::notSupported("the card's frames carry no stamp");
    if (fields.frameId != s.frame.frameId)
        return Result::fail("the descriptor named frame " + hex(s.frame.frameId) + ", the card delivered frame " +
                                hex(fields.frameId) + " (by its stamp)",
                            {{"named", double(s.frame.frameId)}, {"delivered", double(fields.frameId)}});
    return Result::ok("frame " + hex(fields.frameId) + " as named");
}

Result testDoneClears(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    startFrameTransfer(*s.regs, s.buffer.host, s.buffer.busAddress, 0, s.frame.frameId, s.frame.byteCount());
    const bool done = awaitFrameTransfer(card.handle, *s.regs);
    endFrameTransfer(*s.regs);
    if (!done)
        return Result::fail(notCompleted(s.frame));
    card.letCardSee();
    if (frameTransferDone(*s.regs))
        return Result::fail("DMA_DONE still reads " + hex(readRegister(s.regs->region1, DMA_DONE)) +
                            " after DMA_CONTROL := 0");
    return Result::ok("DMA_DONE 1 at the completion, 0 after DMA_CONTROL := 0");
}

Result testBadTag(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    DmaDescriptor bad = makeDmaDescriptor(s.buffer.busAddress, 0, s.frame.frameId, s.frame.byteCount());
    bad.tag = ~DMA_DESCRIPTOR_TAG;
    std::memcpy(s.buffer.host, &bad, sizeof bad);
    const Clock::time_point start = Clock::now();
    startDescriptorAt(*s.regs, s.buffer.busAddress);
    const bool done = awaitFrameTransfer(card.handle, *s.regs);
    const double elapsed = msSince(start);
    endFrameTransfer(*s.regs);
    if (done)
        return Result::fail("a descriptor with the tag " + hex(bad.tag) + " completed (DMA_DONE set within " +
                                ms(elapsed) + ")",
                            {{"elapsed_ms", elapsed}});
    const Timed next = timedTransfer(card, 0, s.frame);
    if (!next.pixels)
        return Result::fail("after a descriptor with a wrong tag, " + notCompleted(s.frame));
    return Result::ok("the tag " + hex(bad.tag) + " never completed; the next good transfer took " + ms(next.ms),
                      {{"next_ms", next.ms}});
}

Result testCarry(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    const uint64_t bus = s.buffer.busAddress;
    const uint64_t boundary = (bus / FourGiB + 1) * FourGiB;
    const uint64_t bytes = s.frame.byteCount();
    // The descriptor right below the boundary, the pixels from it on.
    if (boundary - bus < DMA_DESCRIPTOR_SIZE || boundary + bytes > bus + s.buffer.size)
        return Result::notSupported("the DMA buffer at bus address " + hex(bus) + " (" +
                                    std::to_string(s.buffer.size) + " bytes) has no room for a frame across the 4 GiB "
                                    "boundary " + hex(boundary));
    const uint32_t offset = uint32_t(boundary - bus - DMA_DESCRIPTOR_SIZE);
    const Unwritten u = unwrittenBytes(card, s, offset);
    if (!u.completed)
        return Result::fail("with its pixels at bus address " + hex(boundary) + " (high word " + hex(boundary >> 32) +
                            ", carried), " + notCompleted(s.frame));
    if (u.count != 0)
        return Result::fail(std::to_string(u.count) + " of the " + std::to_string(bytes) +
                                " pixel bytes from bus address " + hex(boundary) + " were not written",
                            {{"unwritten_bytes", double(u.count)}});
    return Result::ok("the frame landed at bus address " + hex(boundary) + ", past the 4 GiB boundary");
}

Result testThousand(TestCard &card)
{
    Setup s;
    if (auto failed = prepare(card, s))
        return *failed;
    uint32_t lost = 0, firstLost = 0;
    double longest = 0;
    const Clock::time_point start = Clock::now();
    for (uint32_t i = 1; i <= TransfersInARow; ++i) {
        LiveFrame frame = s.frame;
        frame.frameId = readFrameId(*s.regs);
        const Timed t = timedTransfer(card, 0, frame);
        longest = std::max(longest, t.ms);
        if (!t.pixels && lost++ == 0)
            firstLost = i;
    }
    const double seconds = msSince(start) / 1000;
    const double rate = double(TransfersInARow - lost) * s.frame.byteCount() / seconds / 1e6;
    char mbs[32];
    std::snprintf(mbs, sizeof mbs, "%.1f MB/s", rate);
    const std::vector<Figure> figures{{"lost", double(lost)}, {"mb_per_s", rate}, {"longest_ms", longest}};
    if (lost != 0)
        return Result::fail(std::to_string(lost) + " of " + std::to_string(TransfersInARow) +
                                " transfers did not complete within the budget of " +
                                std::to_string(TransferBudgetMs) + " ms (the first: transfer " +
                                std::to_string(firstLost) + ")",
                            figures);
    return Result::ok(std::to_string(TransfersInARow) + " transfers, none lost, " + mbs + ", the longest " +
                          ms(longest),
                      figures);
}

}  // namespace conformance
