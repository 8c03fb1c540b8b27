// SPDX-License-Identifier: GPL-3.0-or-later
// The stamp reader on any pixels: reading row by row and reading the whole
// frame agree; a frame the card stamps reads back as verified with its
// fields, and any one word changed behind the stamp is caught.
//
// Input: width and height (one byte each, so frames stay small), then the
// pixels' bytes, repeated to fill the frame.

#include "FuzzCheck.h"
#include "kits/stamp/FrameStamp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const uint32_t width = 1 + data[0] % 64;
    const uint32_t height = 1 + data[1] % 64;
    std::vector<uint32_t> pixels(std::size_t{width} * height);
    auto *bytes = reinterpret_cast<unsigned char *>(pixels.data());
    for (std::size_t i = 0; i < pixels.size() * sizeof(uint32_t); ++i)
        bytes[i] = data[2 + i % (size - 2)];

    stamp::StampFields whole;
    const stamp::StampCheck check = stamp::readStamp(pixels.data(), width, height, &whole);
    stamp::StampReader reader;
    reader.begin(pixels.data(), width, height);
    for (uint32_t y = 0; y < height; ++y)
        reader.row(y, pixels.data() + std::size_t{y} * width);
    FUZZ_CHECK(reader.finish() == check);

    // The stamp needs its words in the first row.
    if (width < stamp::StampWords)
        return 0;
    const stamp::StampFields fields{whole.frameId, whole.channel, width, height, whole.timeMs};
    stamp::stampFrame(pixels.data(), fields);
    stamp::StampFields read;
    FUZZ_CHECK(stamp::readStamp(pixels.data(), width, height, &read) == stamp::StampCheck::Ok);
    FUZZ_CHECK(read.frameId == fields.frameId && read.channel == fields.channel && read.width == width &&
               read.height == height && read.timeMs == fields.timeMs);

    const std::size_t behind = pixels.size() - stamp::StampWords;
    if (behind == 0)
        return 0;
    const std::size_t changed = stamp::StampWords + (std::size_t{data[0]} * 131 + data[1]) % behind;
    pixels[changed] ^= 1u << (data[size - 1] % 32);
    FUZZ_CHECK(stamp::readStamp(pixels.data(), width, height, nullptr) == stamp::StampCheck::Corrupt);
    return 0;
}
