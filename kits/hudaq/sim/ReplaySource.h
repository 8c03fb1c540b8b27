// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording played back as channel 1 of the card (HUDAQ_SIM=replay=DIR):
// one frame per recorded poll, due at the poll's recorded time after the
// start of video, with its FRAME_ID and FRAME_FORMAT and, where a frame was
// fetched, the very pixels the card delivered then (a torn frame comes torn,
// its stamp with the recorded card time). A poll that failed without pixels
// comes back as the fault that makes it fail so again. Not thread-safe; the
// card model serialises the calls.

#include "kits/recording/RecordingReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hudaqsim {

class ReplaySource {
public:
    // Nothing, with *error set, when the folder holds no recording to play.
    static std::unique_ptr<ReplaySource> open(const std::string &folder, std::string *error);

    // The recorded card's HUDAQ_SIM.
    std::string recordedConfig() const;
    std::size_t frames() const { return reader_.rows().size(); }
    // When frame k (0 ..) is due, in ns after the start of video.
    const std::vector<uint64_t> &dueTimes() const { return due_; }
    const recording::RecordedRow &row(std::size_t k) const { return reader_.rows()[k]; }
    // The faults (HUDAQ_SIM_FAULT_*) frame k is delivered with.
    uint32_t faults(std::size_t k) const;
    // Frame k's recorded pixels, valid until the next call; null when it
    // has none or they cannot be read.
    const uint32_t *pixels(std::size_t k);

private:
    recording::RecordingReader reader_;
    std::vector<uint64_t> due_;
    std::vector<uint32_t> pixels_;
};

// The HUDAQ_SIM key that names the recording.
inline constexpr char ReplayKey[] = "replay";

// The faults a replay sets frame by frame.
uint32_t replayedFaults();

// The replay's HUDAQ_SIM: the recorded card's settings without its faults
// and clock (what they did is in the recording), then the given text's
// without its replay key, which override them.
std::string replayConfigText(std::string_view recorded, std::string_view given);

}  // namespace hudaqsim
