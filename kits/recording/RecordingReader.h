// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a recording (Recording.h): its manifest, its rows and, on demand,
// a frame's pixels. A layout or version it does not know is refused with
// a message that says so, as is a row that does not parse or whose pixels
// lie beyond frames.bin. Only whole lines count: a line cut short by a full
// disk is not part of the recording. One thread at a time.

#include "Recording.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace recording {

class RecordingReader {
public:
    // False, with problem() set, when the folder holds no recording this
    // program can read.
    bool open(const std::string &folder);

    const std::string &folder() const { return folder_; }
    const Manifest &manifest() const { return manifest_; }
    const std::vector<RecordedRow> &rows() const { return rows_; }
    // The rows with pixels.
    uint64_t frames() const { return frames_; }
    // Reads the row's row.words() words into out; false with problem() set
    // when they cannot be read.
    bool pixels(const RecordedRow &row, uint32_t *out);

    const std::string &problem() const { return problem_; }

private:
    bool refuse(const std::string &why);
    bool readManifest();
    bool readRows(uint64_t frameWords);

    std::string folder_;
    Manifest manifest_;
    std::vector<RecordedRow> rows_;
    uint64_t frames_ = 0;
    std::ifstream framesFile_;
    std::string problem_;
};

}  // namespace recording
