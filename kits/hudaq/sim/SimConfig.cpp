// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimConfig.h"

#include "ErrorLine.h"
#include "SimFaults.h"
#include "hudaq_sim_control.h"

#include <charconv>
#include <cstdlib>
#include <iterator>

namespace hudaqsim {

namespace {

// Turns the HUDAQ_SIM text into a SimConfig. parseSimConfig cuts the text at commas and hands each
// trimmed key and value to apply, which checks the value with the parser for that key and stores
// it in the field's own unit. Items are applied from left to right over the defaults, so a
// repeated key keeps its last value, and the first wrong item ends the parse with one error line.
// Limits that involve several keys are checked after the last item, so they do not depend on the
// order of the keys.
constexpr uint64_t MaxRateMilliHz = 1000000;  // 1000 frames per second
constexpr uint32_t DescriptorBytes = 32;
constexpr uint64_t MiB = 1ull << 20;
constexpr double MaxBitFlipRate = 0.01;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Digits only: no sign, no blanks, no trailing characters.
std::optional<uint64_t> parseNumber(std::string_view s, int base)
{
    uint64_t value = 0;
    if (s.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    // from_chars succeeds as soon as it has read one digit and stops at the first character that
    // does not fit, so "12x" is caught only by comparing end. A number too large for 64 bits is
    // reported through ec.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<uint64_t> parseRange(std::string_view s, uint64_t min, uint64_t max)
{
    const auto v = parseNumber(s, 10);
    if (!v || *v < min || *v > max)
        return std::nullopt;
    return v;
}

// A rate with up to three decimals, in thousandths.
std::optional<uint64_t> parseRate(std::string_view s)
{
    const size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    std::string fraction;
    if (point != std::string_view::npos) {
        fraction = s.substr(point + 1);
        if (fraction.empty() || fraction.size() > 3)
            return std::nullopt;
    }
    // Padding on the right turns the decimals into thousandths: "29.97" has the fraction "970" and
    // gives 29970, and a rate without a point gets "000".
    fraction.resize(3, '0');
    const auto w = parseNumber(whole, 10);
    const auto f = parseNumber(fraction, 10);
    // Bounding the whole part first keeps the multiplication below from overflowing. 1000.001
    // still passes here and is refused by the check on milli.
    if (!w || !f || *w > MaxRateMilliHz / 1000)
        return std::nullopt;
    const uint64_t milli = *w * 1000 + *f;
    if (milli > MaxRateMilliHz)
        return std::nullopt;
    return milli;
}

std::optional<uint64_t> parseHex(std::string_view s)
{
    // A bare "0x" keeps its prefix and then fails in parseNumber at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s.remove_prefix(2);
    // Sixteen hexadecimal digits fill 64 bits; longer texts are refused even when the extra digits
    // are leading zeros.
    if (s.size() > 16)
        return std::nullopt;
    return parseNumber(s, 16);
}

std::optional<uint32_t> parsePattern(std::string_view s)
{
    constexpr std::string_view names[] = {"bars", "ramp", "checkers", "solid", "prbs"};
    static_assert(HUDAQ_SIM_PATTERN_BARS == 0 && HUDAQ_SIM_PATTERN_PRBS == 4);
    // The index itself is returned as the pattern's number, so the order of names must follow the
    // HUDAQ_SIM_PATTERN_* values. The assertion above pins only the first and the last.
    for (uint32_t i = 0; i < std::size(names); ++i)
        if (s == names[i])
            return i;
    return std::nullopt;
}

// A rate such as 1e-6 or 0.0001, from 0 to MaxBitFlipRate.
std::optional<double> parseBitFlipRate(std::string_view s)
{
    const std::string text(s);
    // Narrows what strtod gets to see: by itself it would also skip leading blanks and accept
    // "inf", "nan" and hexadecimal numbers.
    if (text.empty() || text.find_first_not_of("0123456789.eE-+") != std::string::npos)
        return std::nullopt;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops quietly where the number ends, so the rest of a text such as "1e-6-3" shows
    // only in end.
    if (end != text.c_str() + text.size() || !(v >= 0 && v <= MaxBitFlipRate))
        return std::nullopt;
    return v;
}

std::string badValue(std::string_view key, std::string_view value, std::string_view expected)
{
    return "HUDAQ_SIM: bad value " + quoted(value) + " for " + std::string(key) +
           ": expected " + std::string(expected);
}

// Applies one key=value item; false with *error set when it is wrong.
bool apply(SimConfig &c, std::string_view key, std::string_view value, std::string *error)
{
    // Sets the error and returns false, so that each branch below can refuse its value in one
    // statement.
    auto fail = [&](std::string_view expected) {
        *error = badValue(key, value, expected);
        return false;
    };
    if (key == "width") {
        const auto v = parseRange(value, 16, 65535);
        if (!v)
            return fail("a whole number of pixels from 16 to 65535");
        c.width = uint32_t(*v);
    } else if (key == "height") {
        const auto v = parseRange(value, 1, 65535);
        if (!v)
            return fail("a whole number of lines from 1 to 65535");
        c.height = uint32_t(*v);
    } else if (key == "rate1" || key == "rate2") {
        const auto v = parseRate(value);
        if (!v)
            return fail("frames per second from 0 to 1000, at most three decimals");
        (key == "rate1" ? c.rate1MilliHz : c.rate2MilliHz) = uint32_t(*v);
    } else if (key == "pattern") {
        const auto v = parsePattern(value);
        if (!v)
            return fail("bars, ramp, checkers, solid or prbs");
        c.pattern = *v;
    } else if (key == "bandwidth") {
        const auto v = parseRange(value, 1, 1000000);
        if (!v)
            return fail("MB/s as a whole number from 1 to 1000000");
        // These are decimal megabytes of 1000000 bytes, whereas the buffer key counts in MiB of
        // 1048576.
        c.bandwidth = *v * 1000000;
    } else if (key == "buffer") {
        const auto v = parseRange(value, 1, 4095);
        if (!v)
            return fail("MiB as a whole number from 1 to 4095");
        // The upper limit of 4095 MiB keeps the byte count below 2^32.
        c.bufferBytes = *v * MiB;
    } else if (key == "busaddr") {
        const auto v = parseHex(value);
        if (!v || *v % 4 != 0)
            return fail("a 4-byte aligned hexadecimal bus address");
        c.busAddress = *v;
    } else if (key == "fault") {
        std::string why;
        const auto v = parseFaults(value, &why);
        if (!v)
            return fail("faults joined by '+', but found " + why);
        // Replaces the whole mask: after "fault=dmahang,fault=resize" only resize is set. Several
        // faults have to be joined by '+' in one item.
        c.faults = *v;
    } else if (key == "resizeevery") {
        const auto v = parseRange(value, 1, 1000000);
        if (!v)
            return fail("a whole number of frames from 1 to 1000000");
        c.resizeEvery = uint32_t(*v);
    } else if (key == "bitflip") {
        const auto v = parseBitFlipRate(value);
        if (!v)
            return fail("a rate of flipped bits from 0 to 0.01, such as 1e-6");
        c.bitFlipRate = *v;
    } else if (key == "clock") {
        if (value != "real" && value != "manual")
            return fail("real or manual");
        c.manualClock = value == "manual";
    } else if (key == "replay") {
        if (value.empty())
            return fail("the folder of a recording");
        c.replay = std::string(value);
    } else {
        *error = "HUDAQ_SIM: unknown key " + quoted(key) +
                 " (known: width, height, rate1, rate2, pattern, bandwidth, buffer, busaddr, "
                 "fault, resizeevery, bitflip, clock, replay)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<SimConfig> parseSimConfig(std::string_view text, std::string *error)
{
    SimConfig c;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Empty items are skipped, so doubled or trailing commas do no harm.
        if (item.empty())
            continue;
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            *error = "HUDAQ_SIM: " + quoted(item) + " is not a key=value pair";
            return std::nullopt;
        }
        // Only the first '=' separates key from value, so "replay=a=b" names the folder "a=b". A
        // comma cannot be part of a value, as the text has already been cut there.
        if (!apply(c, trim(item.substr(0, equals)), trim(item.substr(equals + 1)), error))
            return std::nullopt;
    }
    // Widened before multiplying, since 65535 x 65535 pixels of 4 bytes exceed 32 bits. The
    // default 640 x 480 needs 1228800 bytes, or 1228832 with the descriptor.
    const uint64_t frameBytes = uint64_t(c.width) * c.height * 4;
    if (frameBytes + DescriptorBytes > c.bufferBytes) {
        *error = "HUDAQ_SIM: a frame of " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + " needs " + std::to_string(frameBytes + DescriptorBytes) +
                 " bytes with its descriptor, more than the buffer of " +
                 std::to_string(c.bufferBytes / MiB) + " MiB (key buffer)";
        return std::nullopt;
    }
    // Asks whether the buffer's last byte, at busAddress + bufferBytes - 1, still fits in 64 bits.
    // The sum itself could wrap, so the limit is subtracted from instead; bufferBytes is at least
    // 1 MiB here, so the subtraction is sound.
    if (c.busAddress > UINT64_MAX - (c.bufferBytes - 1)) {
        *error = "HUDAQ_SIM: the buffer at bus address busaddr runs past the end of the 64-bit "
                 "bus";
        return std::nullopt;
    }
    return c;
}

}  // namespace hudaqsim
