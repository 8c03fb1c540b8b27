// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the thumbnail tests read a report's pictures with, apart from the
// program's code: base64 decoded, a 24-bit bottom-up BMP's pixel, and the
// mean of the frame pixels a thumbnail pixel stands for.

#include <cstdint>
#include <string>
#include <string_view>

inline std::string base64Decoded(std::string_view text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const std::size_t value = alphabet.find(c);
        if (value == std::string::npos)
            break;  // the padding
        group = (group << 6) | uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((group >> bits) & 0xff);
        }
    }
    return bytes;
}

inline uint32_t littleEndian(const std::string &bytes, std::size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count; i-- > 0;)
        value = (value << 8) | uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// The pixel at x, y (0, 0 the top left) of a 24-bit bottom-up BMP file's
// bytes, as 0xRRGGBB.
inline uint32_t bmpPixel(const std::string &bmp, uint32_t x, uint32_t y)
{
    const uint32_t width = littleEndian(bmp, 18, 4), height = littleEndian(bmp, 22, 4);
    const std::size_t stride = (3 * std::size_t(width) + 3) / 4 * 4;
    return littleEndian(bmp, 54 + (height - 1 - y) * stride + 3 * std::size_t(x), 3);
}

// The mean, per colour and rounded, of the frame's pixels from column
// x * width / tw up to (x + 1) * width / tw and the same for the rows, as
// 0xRRGGBB.
inline uint32_t blockMean(const uint32_t *frame, uint32_t width, uint32_t height, uint32_t tw, uint32_t th,
                          uint32_t x, uint32_t y)
{
    uint64_t sums[3] = {}, count = 0;
    for (uint64_t sy = uint64_t(y) * height / th; sy < uint64_t(y + 1) * height / th; ++sy)
        for (uint64_t sx = uint64_t(x) * width / tw; sx < uint64_t(x + 1) * width / tw; ++sx, ++count)
            for (int c = 0; c < 3; ++c)
                sums[c] += (frame[sy * width + sx] >> (8 * c)) & 0xff;
    uint32_t mean = 0;
    for (int c = 0; c < 3; ++c)
        mean |= uint32_t((sums[c] + count / 2) / count) << (8 * c);
    return mean;
}
