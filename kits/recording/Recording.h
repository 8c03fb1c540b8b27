// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording: the frames a card delivered around a failure, with a row per
// poll, in a folder of its own. Layout version 1:
//
//   manifest.txt  first line "quorvel-recording 1" (the layout and its
//                 version), then one "key value" line each, as the writer
//                 has them (quorvel-check: program, device_library,
//                 hudaq_sim, an argument line per argument, trigger,
//                 trigger_ms, seconds) and, appended once the recording is
//                 closed, its counts (rows, frames, dropped, complete).
//                 Values are one line: a line feed is written "\n", a
//                 backslash "\\".
//   rows.csv      RowsHeader, then one row per poll of channel 1, oldest first:
//                 the poll's index in the run, FRAME_ID, host time and interval
//                 (ns from the run's start), the stamp's card time and interval
//                 (ms; empty when not stamped), the transfer time (ns; empty
//                 without a transfer), the result (as the frame log says it),
//                 FRAME_FORMAT's width and height, and the word offset of the
//                 frame's pixels in frames.bin (empty: no pixels were fetched).
//   frames.bin    the fetched frames' pixels as the card delivered them:
//                 width x height 32-bit little-endian words per frame, back to
//                 back, in row order.
//   run.json      the run's JSON, when the run wrote its end.
//
// A row is written only after its pixels are whole in frames.bin, so a full
// disk leaves a smaller recording of whole frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recording {

inline constexpr int LayoutVersion = 1;
inline constexpr char LayoutName[] = "quorvel-recording";
inline constexpr char ManifestFile[] = "manifest.txt";
inline constexpr char RowsFile[] = "rows.csv";
inline constexpr char FramesFile[] = "frames.bin";
inline constexpr char RunJsonFile[] = "run.json";
inline constexpr char RowsHeader[] = "index,frame_id,host_ns,host_interval_ns,card_time_ms,card_interval_ms,"
                                     "transfer_ns,result,width,height,pixels\n";
inline constexpr uint64_t BytesPerWord = 4;

struct RecordedRow {
    uint64_t index = 0;
    uint32_t frameId = 0;
    int64_t hostNs = 0;
    int64_t hostIntervalNs = -1;  // -1: the first poll
    bool stamped = false;
    uint32_t cardMs = 0;
    int64_t cardIntervalMs = -1;  // -1: none
    int64_t transferNs = -1;      // -1: no transfer
    std::string result;           // "verified", "torn", ...
    uint32_t width = 0;
    uint32_t height = 0;
    int64_t pixelsOffset = -1;    // words into frames.bin; -1: no pixels

    uint64_t words() const { return pixelsOffset < 0 ? 0 : uint64_t(width) * height; }
};

// The row as rows.csv holds it, with its line feed.
std::string rowText(const RecordedRow &row);
// A line of rows.csv without its line feed; nothing when it is not a row.
std::optional<RecordedRow> parseRow(std::string_view line);

// The manifest's lines after the first, in order.
using Manifest = std::vector<std::pair<std::string, std::string>>;
// The value of key, or nothing.
std::optional<std::string> manifestValue(const Manifest &manifest, std::string_view key);
// The whole manifest file's text.
std::string manifestText(const Manifest &manifest);
// A value as a manifest line holds it, and back.
std::string escapeValue(std::string_view value);
std::string unescapeValue(std::string_view value);

}  // namespace recording
