// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's configuration, read from HUDAQ_SIM ("key=value,key=value").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hudaqsim {

struct SimConfig {
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t rate1MilliHz = 30000;  // frames per 1000 s
    uint32_t rate2MilliHz = 25000;
    uint32_t pattern = 0;           // HudaqSimPattern
    uint64_t bandwidth = 1000000000;  // bytes per second
    uint64_t bufferBytes = 64ull << 20;
    uint64_t busAddress = 0x280000000ull;
    uint32_t faults = 0;
    uint32_t resizeEvery = 30;
    double bitFlipRate = 0;  // bits flipped per bit a transfer writes behind the stamp
    bool manualClock = false;
    std::string replay;  // a recording's folder: channel 1 plays it back
};

// Parses a HUDAQ_SIM text over the defaults; on failure returns nothing and
// sets *error to one line naming the key and what was wrong.
std::optional<SimConfig> parseSimConfig(std::string_view text, std::string *error);

}  // namespace hudaqsim
