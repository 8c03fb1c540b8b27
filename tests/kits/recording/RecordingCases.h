// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Frames and rows whose figures all differ, for the recording's tests.

#include "kits/recording/Recording.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// A folder below the temporary one, removed with what it holds.
class RecordingFolder {
public:
    explicit RecordingFolder(const std::filesystem::path &below = std::filesystem::temp_directory_path());
    ~RecordingFolder();
    RecordingFolder(const RecordingFolder &) = delete;
    RecordingFolder &operator=(const RecordingFolder &) = delete;
    // The recording's own folder, not yet made.
    std::filesystem::path recording() const { return path_ / "recording"; }

private:
    std::filesystem::path path_;
};

// Row n: a frame of width x height with pixels unless pixelless.
recording::RecordedRow caseRow(uint64_t n, uint32_t width, uint32_t height, bool withPixels);
// Its pixels: every word a different value.
std::vector<uint32_t> casePixels(uint64_t n, uint32_t width, uint32_t height);
