// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPattern.h"

#include "FrameStamp.h"
#include "GlyphFont.h"
#include "kits/stamp/Prbs31.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace hudaqsim {

namespace {

// Draws one frame into a buffer of width * height words. For the drawn patterns, renderFrame lets
// a pattern function fill the rows and hand their sums to FrameSums, then draws the caption and
// the stamp extension, and writes the stamp with the finished sums last. That order matters, since
// row 0 and the caption's rows are summed from the final pixels. The prbs pattern takes its own
// path through prbsFrame. The frame must satisfy validFrame, which renderFrame does not test
// itself.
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
constexpr int CaptionLines = 4;

// How far the patterns move per frame, as a fraction of the width.
constexpr uint32_t MotionSteps = 128;

// The shift grows by width / 128 a frame and wraps after 128 frames: at width 1920, sequence 1
// gives 15 and sequence 128 gives 0.
uint32_t motion(const HudaqSimFrameInfo &f)
{
    return uint32_t(uint64_t(f.sequence) * f.width / MotionSteps % f.width);
}

// The caption's lines and the band of rows its boxes cover.
struct Caption {
    // The scale follows the tighter dimension and is at least 1: 1920 x 1080 gives min(8, 6) = 6.
    // The top works out at exactly scale, so the band never includes row 0.
    explicit Caption(const HudaqSimFrameInfo &f)
        : scale(int(std::max<uint32_t>(1, std::min(f.width / 240, f.height / 180)))),
          top(uint32_t(lineY(0) - BoxMargin * scale)),
          bottom(std::min<uint32_t>(f.height, uint32_t(lineY(CaptionLines - 1) + (GlyphHeight + BoxMargin) * scale)))
    {
    }

    // Below the stamp row, clear of it.
    int lineY(int line) const { return (BoxMargin + 1) * scale + line * LineAdvance * scale; }

    // Declared before top and bottom because their initialisers call lineY, which reads it.
    int scale;
    uint32_t top, bottom;
};

// The frame's stamp sums, gathered as the rows are made. The first row (the
// stamp's) and the caption's rows are left out here and summed once drawn.
class FrameSums {
public:
    FrameSums(const HudaqSimFrameInfo &f, const Caption &caption) : width_(f.width), caption_(caption) {}

    void row(uint32_t y, const StampSums &sums)
    {
        if (y != 0 && (y < caption_.top || y >= caption_.bottom))
            addRow(total_, sums, y, width_);
    }

    // Call once, after the caption and the extension are drawn. Row 0 is summed from behind the
    // basic stamp's words, which are written later.
    StampSums finish(const uint32_t *pixels, uint32_t height)
    {
        addRow(total_, rowSums(pixels, HUDAQ_SIM_STAMP_WORDS, width_), 0, width_);
        for (uint32_t y = std::max(caption_.top, 1u); y < caption_.bottom && y < height; ++y)
            addRow(total_, rowSums(pixels + size_t(y) * width_, 0, width_), y, width_);
        return total_;
    }

private:
    uint32_t width_;
    // A reference, so the caption must outlive the sums.
    const Caption &caption_;
    StampSums total_;
};

// Every row a copy of the first.
void repeatFirstRow(const HudaqSimFrameInfo &f, uint32_t *pixels, FrameSums &sums)
{
    // Row 0 must already be filled; its sums serve every row, with the row number passed
    // separately.
    const StampSums first = rowSums(pixels, 0, f.width);
    for (uint32_t y = 0; y < f.height; ++y) {
        if (y > 0)
            std::memcpy(pixels + size_t(y) * f.width, pixels, f.width * sizeof(uint32_t));
        sums.row(y, first);
    }
}

void bars(const HudaqSimFrameInfo &f, uint32_t *pixels, FrameSums &sums)
{
    const uint32_t shift = motion(f);
    // At width 1920 each of the eight bars is 240 pixels wide: position 239 gives index 0, 240
    // gives 1 and 1919 gives 7, so the index stays inside the table.
    for (uint32_t x = 0; x < f.width; ++x)
        pixels[x] = pixel(barColours[uint64_t((x + shift) % f.width) * BarCount / f.width]);
    repeatFirstRow(f, pixels, sums);
}

// dst = src | bits, word by word; the rows do not overlap.
void orRow(uint32_t *__restrict dst, const uint32_t *__restrict src, uint32_t width, uint32_t bits)
{
    for (uint32_t x = 0; x < width; ++x)
        dst[x] = src[x] | bits;
}

// Red rises to the right (moving), blue downwards: each row is the first
// with its blue byte added, so its sums follow from the first row's.
void ramp(const HudaqSimFrameInfo &f, uint32_t *pixels, FrameSums &sums)
{
    const uint32_t shift = motion(f);
    for (uint32_t x = 0; x < f.width; ++x)
        pixels[x] = pixel(uint32_t(uint64_t((x + shift) % f.width) * 255 / (f.width - 1)) << 16);
    const StampSums first = rowSums(pixels, 0, f.width);
    // The sum of 1 to width, for words weighted by their place from 1: width 4 gives 10. Adding
    // blue to every word raises the weighted sum by weights * blue.
    const uint32_t weights = uint32_t(uint64_t(f.width) * (f.width + 1) / 2);
    sums.row(0, first);  // blue 0
    for (uint32_t y = 1; y < f.height; ++y) {
        // The last row reaches 255. A height of 1 never enters the loop, so the divisor is not
        // zero here.
        const uint32_t blue = uint32_t(uint64_t(y) * 255 / (f.height - 1));
        // Or equals addition here because the first row's blue byte is 0.
        orRow(pixels + size_t(y) * f.width, pixels, f.width, blue);
        sums.row(y, {first.sum + f.width * blue, first.weighted + weights * blue});
    }
}

// Squares moving diagonally; each row copies the last row of its phase.
void checkers(const HudaqSimFrameInfo &f, uint32_t *pixels, FrameSums &sums)
{
    const uint32_t side = std::max<uint32_t>(8, f.width / 16);
    // The pattern repeats after two squares: at width 1920 side is 120, so sequence 240 looks like
    // sequence 0.
    const uint32_t shift = f.sequence % (2 * side);
    const uint32_t *lastOfPhase[2] = {nullptr, nullptr};
    StampSums phaseSums[2];
    for (uint32_t y = 0; y < f.height; ++y) {
        // Rows of one phase hold the same words, so only the first row of each phase is computed
        // and summed.
        const uint32_t phase = (y + shift) / side % 2;
        uint32_t *row = pixels + size_t(y) * f.width;
        if (lastOfPhase[phase])
            std::memcpy(row, lastOfPhase[phase], f.width * sizeof(uint32_t));
        else {
            for (uint32_t x = 0; x < f.width; ++x)
                row[x] = pixel(((x + shift) / side + phase) % 2 ? CheckerDark : CheckerLight);
            phaseSums[phase] = rowSums(row, 0, f.width);
        }
        lastOfPhase[phase] = row;
        sums.row(y, phaseSums[phase]);
    }
}

void solid(const HudaqSimFrameInfo &f, uint32_t *pixels, FrameSums &sums)
{
    std::fill_n(pixels, f.width, pixel(SolidColour));
    repeatFirstRow(f, pixels, sums);
}

void drawCaption(const HudaqSimFrameInfo &f, const Caption &caption, uint32_t *pixels)
{
    // 1234567890 ns becomes 1234 ms and prints as T 000001.234 S.
    const uint64_t ms = uint64_t(f.timeNs) / 1000000;
    char lines[CaptionLines][40];
    std::snprintf(lines[0], sizeof lines[0], "ID %08" PRIX32, f.frameId);
    std::snprintf(lines[1], sizeof lines[1], "CHANNEL %" PRIu32, f.channel);
    std::snprintf(lines[2], sizeof lines[2], "T %06" PRIu64 ".%03" PRIu64 " S", ms / 1000, ms % 1000);
    std::snprintf(lines[3], sizeof lines[3], "%s", f.dualPixel ? "DUAL PIXEL" : "SINGLE PIXEL");
    for (int i = 0; i < CaptionLines; ++i)
        drawText(pixels, f.width, f.height, (BoxMargin + 1) * caption.scale, caption.lineY(i), caption.scale, lines[i],
                 pixel(CaptionInk), pixel(CaptionPaper));
}

}  // namespace

// The first row must hold the basic stamp. The limit of 65535 keeps x + shift and the ramp's
// weights within 32 bits. A pattern numbered above prbs would need the last bound raised.
bool validFrame(const HudaqSimFrameInfo &info)
{
    return info.width >= HUDAQ_SIM_STAMP_WORDS && info.width <= 65535 && info.height >= 1 &&
           info.height <= 65535 && info.pattern <= HUDAQ_SIM_PATTERN_PRBS;
}

stamp::StampFields stampExtension(const HudaqSimFrameInfo &info)
{
    stamp::StampFields fields;
    fields.extended = info.width >= stamp::StampExtendedWords;
    fields.flags = (info.dualPixel ? stamp::StampDualPixel : 0) |
                   (info.pattern == HUDAQ_SIM_PATTERN_PRBS ? stamp::StampPrbsPayload : 0);
    // The shift binds tighter than the exclusive or: frameId 5 with sequence 1 gives prbsSeed
    // 0x10005.
    fields.seed = info.pattern == HUDAQ_SIM_PATTERN_PRBS ? stamp::prbsSeed(info.frameId ^ info.sequence << 16) : 0;
    return fields;
}

namespace {

// Test equipment's payload: no caption, every word behind the stamp known
// from its seed.
void prbsFrame(const HudaqSimFrameInfo &info, const stamp::StampFields &extension, uint32_t *pixels)
{
    const size_t words = size_t(info.width) * info.height;
    const size_t from = extension.extended ? stamp::StampExtendedWords : HUDAQ_SIM_STAMP_WORDS;
    std::fill_n(pixels, std::min(words, from), 0);
    if (words > from)
        stamp::fillPrbs(pixels + from, words - from, extension.seed);
    if (extension.extended)
        stamp::writeStampExtension(pixels, extension);
    stamp::stampFrame(pixels, stampFieldsOf(info));
}

}  // namespace

void renderFrame(const HudaqSimFrameInfo &info, uint32_t *pixels)
{
    const stamp::StampFields extension = stampExtension(info);
    if (info.pattern == HUDAQ_SIM_PATTERN_PRBS) {
        prbsFrame(info, extension, pixels);
        return;
    }
    const Caption caption(info);
    FrameSums sums(info, caption);
    switch (info.pattern) {
    case HUDAQ_SIM_PATTERN_BARS:
        bars(info, pixels, sums);
        break;
    case HUDAQ_SIM_PATTERN_RAMP:
        ramp(info, pixels, sums);
        break;
    case HUDAQ_SIM_PATTERN_CHECKERS:
        checkers(info, pixels, sums);
        break;
    default:
        solid(info, pixels, sums);
        break;
    }
    drawCaption(info, caption, pixels);
    if (extension.extended)
        stamp::writeStampExtension(pixels, extension);
    writeStamp(pixels, info, sums.finish(pixels, info.height));
}

}  // namespace hudaqsim
