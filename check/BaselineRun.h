// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A finished run's JSON read back to compare with (--baseline, compare):
// its figures and what makes two runs comparable (the JSON's schema, the
// frame size, the card).

#include "RunComparison.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace check {

// A baseline larger than this is no run's JSON.
inline constexpr uintmax_t MaxRunJsonBytes = 64u << 20;

struct RunIdentity {
    uint32_t width = 0;  // 0 x 0: no frame was fetched
    uint32_t height = 0;
    std::string card;  // cardName of the device library
};

struct RunRecord {
    FigureInputs inputs;
    RunIdentity identity;
    std::string verdict;  // "pass", "fail", ...
};

// The card as runs are compared by: the device library's file name,
// without its folder (the simulated card's library, or the vendor's).
std::string cardName(const std::string &deviceLibrary);

// The run in text, a quorvel-check JSON document; nothing, with the reason
// in error, when it is no such document, has another schema version or
// holds no run (no card).
std::optional<RunRecord> runRecordFromJson(const std::string &text, std::string &error);
// The same from a file of at most MaxRunJsonBytes, whose name error then
// begins with; the file's text in text, when asked for.
std::optional<RunRecord> readRunRecord(const std::string &path, std::string &error, std::string *text = nullptr);

// Why two runs are not compared (another frame size, another card, no
// frame in the baseline); nothing when they are.
std::optional<std::string> incomparable(const RunIdentity &baseline, const RunIdentity &current);

}  // namespace check
