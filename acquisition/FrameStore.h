// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Storing fetched frames as numbered BMP files in the working directory,
// "Frame0.bmp" to "Frame1000.bmp" and then from "Frame0.bmp" again.

#include <cstdint>
#include <string>
#include <utility>

class FrameStore {
public:
    // The highest file number; the one after it is 0.
    static constexpr uint32_t LastFrameNumber = 1000;

    // Writes the frame of width x height 32-bit pixels under the name made
    // from frameCount, then advances frameCount (also when the file cannot be
    // written). Null pixels, as after a failed transfer, give a file of the
    // header alone. The first failure of a run of failures is logged at
    // level 2 (E) with the system's reason; the first file written after it,
    // at level 4 (I) with the number of frames not stored. True when the
    // file was written.
    bool storeFrame(uint32_t &frameCount, uint32_t width, uint32_t height, const void *pixels);

    // Files go into directory; empty (the window's way) for the working
    // directory.
    void setDirectory(std::string directory) { directory_ = std::move(directory); }

    // The logged text of the first failure of the current run of failures;
    // empty while frames are stored.
    const std::string &failure() const { return failure_; }

private:
    std::string directory_;
    std::string failure_;
    uint64_t framesNotStored_ = 0;  // in the current run of failures
};
