// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the run report shows of a recording: small pictures of the first
// frames whose row the card failed, read back from the recording once it is
// closed (so they are the frames the recording holds, whole frames only),
// each scaled down by averaging to fit ThumbnailSide x ThumbnailSide and
// kept as a 24-bit BMP file's bytes.

#include "kits/recording/Recording.h"

#include <cstdint>
#include <string>
#include <vector>

namespace check {

inline constexpr uint32_t ThumbnailSide = 160;
inline constexpr std::size_t MostThumbnails = 4;

struct FrameThumbnail {
    recording::RecordedRow row;
    uint32_t width = 0;
    uint32_t height = 0;
    std::string bmp;
};

struct RecordingThumbnails {
    std::string folder;
    bool written = false;       // the run wrote a recording there
    uint64_t failedRows = 0;    // rows the card failed, with or without pixels
    std::vector<FrameThumbnail> thumbnails;
    std::string problem;        // why the recording could not be read back
};

// The thumbnail's size of a frame: as it is when it fits, else scaled to
// fit with its aspect kept (never below 1 x 1).
void thumbnailSize(uint32_t width, uint32_t height, uint32_t &thumbnailWidth, uint32_t &thumbnailHeight);

// The first MostThumbnails failed frames with pixels of the recording in folder.
RecordingThumbnails failedFrameThumbnails(const std::string &folder);

}  // namespace check
