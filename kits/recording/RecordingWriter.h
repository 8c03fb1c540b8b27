// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a recording (Recording.h) into a folder of its own, frame by frame:
// a frame's pixels, then its row, each whole or not at all, so that a full
// disk leaves a complete, smaller recording. The first failure is kept and
// every later write is refused. One thread at a time.

#include "Recording.h"

#include <cstdint>
#include <string>

namespace recording {

class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    // Creates the folder (a new name, or an empty folder) with the manifest's
    // lines and the rows' header. False with problem() set when it cannot.
    bool create(const std::string &folder, const Manifest &manifest);
    // Appends row with its pixels (row.width x row.height words; null for a
    // poll that fetched none), giving the row its offset. False once
    // anything failed.
    bool add(RecordedRow row, const uint32_t *pixels);
    // Appends the closing lines to the manifest and closes the files. False
    // when this or anything before failed.
    bool finish(const Manifest &closing);

    uint64_t rows() const { return rows_; }
    uint64_t frames() const { return frames_; }
    // The first failure, naming the file: "cannot write \"x/frames.bin\": No space left on device".
    const std::string &problem() const { return problem_; }
    bool failed() const { return !problem_.empty(); }

private:
    // A new file in the folder; -1 with the failure kept.
    int createFile(const char *name);
    // All of text at the file's end, or the file cut back to where it was.
    bool append(int descriptor, const char *name, uint64_t &size, const void *data, std::size_t bytes);
    bool fail(const std::string &path, int error);
    void closeFiles();
    std::string path(const char *name) const;

    std::string folder_;
    int manifest_ = -1;
    int rowsFile_ = -1;
    int framesFile_ = -1;
    uint64_t manifestBytes_ = 0;
    uint64_t rowsBytes_ = 0;
    uint64_t framesBytes_ = 0;
    uint64_t rows_ = 0;
    uint64_t frames_ = 0;
    std::string problem_;
};

}  // namespace recording
