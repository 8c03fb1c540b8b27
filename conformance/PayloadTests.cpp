// SPDX-License-Identifier: GPL-3.0-or-later
// The payload bit for bit, where the card's frames say what it must be.

#include "BitErrorRate.h"
#include "ConformanceAreas.h"
#include "FrameTransfer.h"
#include "TestCard.h"
#include "kits/stamp/FrameStamp.h"
#include "kits/stamp/Prbs31.h"

namespace conformance {

// Fetches PrbsFrames frames one after another, takes the seed from each frame's own stamp and
// counts the payload bits that differ from the sequence it gives. The counts add up over all
// frames, so the error rate is judged on the whole run and not frame by frame.
Result testPrbs(TestCard &card)
{
    const DeviceResources &regs = *card.registers();
    BitErrors counted;
    uint32_t framesWithErrors = 0;
    for (uint32_t i = 0; i < PrbsFrames; ++i) {
        const LiveFrame frame = liveFrame(card, regs);
        if (!frame.live)
            return Result::fail("no channel 1 interrupt within " + std::to_string(FirstInterruptMs) +
                                " ms: no frame to fetch");
        const auto *pixels =
            static_cast<const uint32_t *>(transferFrame(card.handle, 0, frame.frameId, frame.byteCount()));
        if (!pixels)
            return Result::fail("frame " + hex(frame.frameId) + " was not transferred");
        stamp::StampFields fields;
        // Missing alone ends the test here; with any other answer the fields decide below whether
        // there is a seed to use.
        if (stamp::readStamp(pixels, frame.width, frame.height, &fields) == stamp::StampCheck::Missing)
            return Result::notSupported("the card's frames carry no stamp, so no seed");
        if (!fields.extended || !(fields.flags & stamp::StampPrbsPayload))
            return Result::notSupported("the card's frames carry no PRBS-31 seed (the simulated card's pattern prbs "
                                        "does)");
        // The stamp takes the first words of the frame and is not part of the sequence, so both
        // the start and the length leave it out. A frame of 1920 x 1080 has 2073600 words, less
        // StampExtendedWords. The cast makes the product a size_t before it can overflow 32 bits.
        const size_t words = size_t(frame.width) * frame.height - stamp::StampExtendedWords;
        const uint64_t errors = stamp::prbsBitErrors(pixels + stamp::StampExtendedWords, words, fields.seed);
        counted.bits += uint64_t(words) * 32;
        counted.errors += errors;
        // Adds one for a frame with errors, however many bits were wrong in it.
        framesWithErrors += errors != 0;
    }
    const std::vector<Figure> figures{{"bits", double(counted.bits)},
                                      {"bit_errors", double(counted.errors)},
                                      {"ber_upper_bound", berUpperBound(counted, PayloadConfidence)}};
    const std::string seen = berText(counted, PayloadConfidence) + " over " + std::to_string(PrbsFrames) + " frames";
    if (counted.errors != 0)
        return Result::fail(seen + " (" + std::to_string(framesWithErrors) + " frames with errors)", figures);
    return Result::ok(seen, figures);
}

}  // namespace conformance
