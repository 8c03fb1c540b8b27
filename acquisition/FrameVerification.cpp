// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameVerification.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace {

// Frames of this many words or more are summed on several cores: one core
// reads memory far slower than a card's bus writes it.
constexpr uint64_t WideFrameWords = uint64_t(1) << 20;  // 4 MiB of pixels
constexpr unsigned MaxParts = 4;

unsigned partsFor(uint32_t width, uint32_t height)
{
    if (uint64_t(width) * height < WideFrameWords)
        return 1;
    return std::max(1u, std::min({MaxParts, std::thread::hardware_concurrency(), height}));
}

// The sums of all rows, a part each on helper threads and this one; a part
// whose thread cannot be made is summed here.
stamp::StampSums frameSums(const uint32_t *pixels, uint32_t width, uint32_t height)
{
    const unsigned parts = partsFor(width, height);
    const auto first = [&](unsigned part) { return uint32_t(uint64_t(height) * part / parts); };
    std::array<stamp::StampSums, MaxParts> sums{};
    const auto sumPart = [&](unsigned part) {
        sums[part] = stamp::rowRangeSums(pixels, width, first(part), first(part + 1));
    };
    std::array<std::thread, MaxParts> helpers;
    for (unsigned part = 1; part < parts; ++part) {
        try {
            helpers[part] = std::thread(sumPart, part);
        } catch (const std::system_error &) {
            sumPart(part);
        }
    }
    sumPart(0);
    stamp::StampSums total;
    for (unsigned part = 0; part < parts; ++part) {
        if (helpers[part].joinable())
            helpers[part].join();
        total.sum += sums[part].sum;
        total.weighted += sums[part].weighted;
    }
    return total;
}

}  // namespace

// Sorts a frame by its stamp: the state of the stamp decides first, and its fields are compared
// only when it is intact.
FrameCheck frameCheck(stamp::StampCheck check, const stamp::StampFields &fields, uint32_t frameId)
{
    switch (check) {
    case stamp::StampCheck::Missing:
        return FrameCheck::NotStamped;
    case stamp::StampCheck::WrongSize:
    case stamp::StampCheck::Corrupt:
        return FrameCheck::Torn;
    case stamp::StampCheck::Ok:
        break;
    }
    // The channel goes first, so a frame wrong in both channel and identifier is reported as
    // WrongChannel.
    if (fields.channel != FetchedChannel)
        return FrameCheck::WrongChannel;
    if (fields.frameId != frameId)
        return FrameCheck::IdentifierMismatch;
    return FrameCheck::Verified;
}

VerifiedFrame verifyFrame(const uint32_t *pixels, uint32_t width, uint32_t height, uint32_t frameId)
{
    stamp::StampReader reader;
    reader.begin(pixels, width, height);
    if (reader.summing())
        reader.add(frameSums(pixels, width, height));
    const stamp::StampCheck check = reader.finish();
    return {frameCheck(check, reader.fields(), frameId),
            check == stamp::StampCheck::Missing ? stamp::StampFields{} : reader.fields()};
}
