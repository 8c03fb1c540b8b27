#include "TestPattern.h"

#include "FrameStamp.h"
#include "GlyphFont.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace hudaqsim {

namespace {

constexpr uint32_t Pad = uint32_t(HUDAQ_SIM_PIXEL_PAD) << 24;

constexpr uint32_t pixel(uint32_t rgb) { return Pad | rgb; }

// Full-intensity bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr uint32_t barColours[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                   0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
constexpr uint32_t BarCount = std::size(barColours);
constexpr uint32_t CheckerLight = 0xE0E0E0;
constexpr uint32_t CheckerDark = 0x202040;
constexpr uint32_t SolidColour = 0x3060A0;
constexpr uint32_t CaptionInk = 0xFFFFFF;
constexpr uint32_t CaptionPaper = 0x000000;

// How far the patterns move per frame, as a fraction of the width.
constexpr uint32_t MotionSteps = 128;

uint32_t motion(const HudaqSimFrameInfo &f) { return uint32_t(uint64_t(f.sequence) * f.width / MotionSteps % f.width); }

void copyRowDown(uint32_t *pixels, uint32_t width, uint32_t height)
{
    for (uint32_t y = 1; y < height; ++y)
        std::memcpy(pixels + size_t(y) * width, pixels, width * sizeof(uint32_t));
}

void bars(const HudaqSimFrameInfo &f, uint32_t *pixels)
{
    const uint32_t shift = motion(f);
    for (uint32_t x = 0; x < f.width; ++x)
        pixels[x] = pixel(barColours[uint64_t((x + shift) % f.width) * BarCount / f.width]);
    copyRowDown(pixels, f.width, f.height);
}

// Red rises to the right (moving), blue downwards.
void ramp(const HudaqSimFrameInfo &f, uint32_t *pixels)
{
    const uint32_t shift = motion(f);
    for (uint32_t x = 0; x < f.width; ++x)
        pixels[x] = pixel(uint32_t(uint64_t((x + shift) % f.width) * 255 / (f.width - 1)) << 16);
    for (uint32_t y = f.height; y-- > 0;) {
        const uint32_t blue = f.height > 1 ? uint32_t(uint64_t(y) * 255 / (f.height - 1)) : 0;
        uint32_t *row = pixels + size_t(y) * f.width;
        for (uint32_t x = 0; x < f.width; ++x)
            row[x] = pixels[x] | blue;
    }
}

// Squares moving diagonally; each row copies the last row of its phase.
void checkers(const HudaqSimFrameInfo &f, uint32_t *pixels)
{
    const uint32_t side = std::max<uint32_t>(8, f.width / 16);
    const uint32_t shift = f.sequence % (2 * side);
    const uint32_t *lastOfPhase[2] = {nullptr, nullptr};
    for (uint32_t y = 0; y < f.height; ++y) {
        const uint32_t phase = (y + shift) / side % 2;
        uint32_t *row = pixels + size_t(y) * f.width;
        if (lastOfPhase[phase])
            std::memcpy(row, lastOfPhase[phase], f.width * sizeof(uint32_t));
        else
            for (uint32_t x = 0; x < f.width; ++x)
                row[x] = pixel(((x + shift) / side + phase) % 2 ? CheckerDark : CheckerLight);
        lastOfPhase[phase] = row;
    }
}

void solid(const HudaqSimFrameInfo &f, uint32_t *pixels)
{
    std::fill(pixels, pixels + size_t(f.width) * f.height, pixel(SolidColour));
}

void caption(const HudaqSimFrameInfo &f, uint32_t *pixels)
{
    const int scale = int(std::max<uint32_t>(1, std::min(f.width / 240, f.height / 180)));
    const uint64_t ms = uint64_t(f.timeNs) / 1000000;
    char lines[4][40];
    std::snprintf(lines[0], sizeof lines[0], "ID %08" PRIX32, f.frameId);
    std::snprintf(lines[1], sizeof lines[1], "CHANNEL %" PRIu32, f.channel);
    std::snprintf(lines[2], sizeof lines[2], "T %06" PRIu64 ".%03" PRIu64 " S", ms / 1000, ms % 1000);
    std::snprintf(lines[3], sizeof lines[3], "%s", f.dualPixel ? "DUAL PIXEL" : "SINGLE PIXEL");
    // Below the stamp row, clear of it.
    const int x = 2 * scale;
    int y = 2 * scale;
    for (const char *line : lines) {
        drawText(pixels, f.width, f.height, x, y, scale, line, pixel(CaptionInk), pixel(CaptionPaper));
        y += LineAdvance * scale;
    }
}

}  // namespace

bool validFrame(const HudaqSimFrameInfo &info)
{
    return info.width >= HUDAQ_SIM_STAMP_WORDS && info.width <= 65535 && info.height >= 1 &&
           info.height <= 65535 && info.pattern <= HUDAQ_SIM_PATTERN_SOLID;
}

void renderFrame(const HudaqSimFrameInfo &info, uint32_t *pixels)
{
    switch (info.pattern) {
    case HUDAQ_SIM_PATTERN_BARS:
        bars(info, pixels);
        break;
    case HUDAQ_SIM_PATTERN_RAMP:
        ramp(info, pixels);
        break;
    case HUDAQ_SIM_PATTERN_CHECKERS:
        checkers(info, pixels);
        break;
    default:
        solid(info, pixels);
        break;
    }
    caption(info, pixels);
    writeStamp(pixels, info);
}

}  // namespace hudaqsim
