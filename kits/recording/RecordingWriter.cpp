// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingWriter.h"

#include "kits/files/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace recording {

namespace {

constexpr mode_t FileMode = 0644;
// frames.bin holds the words as they lie in memory, which the layout fixes as
// little-endian.
static_assert(std::endian::native == std::endian::little);

// The C library's errno text: on Windows the system category would read
// errno values as Windows error numbers.
std::string reason(int error) { return std::generic_category().message(error); }

}  // namespace

// Covers a writer dropped without finish(): the files are closed, but the manifest gets no closing
// lines.
RecordingWriter::~RecordingWriter() { closeFiles(); }

std::string RecordingWriter::path(const char *name) const
{
    return (std::filesystem::path(folder_) / name).string();
}

// Keeps only the first failure, since later ones tend to follow from it. A non-empty problem_ is
// also what failed() tests, so this call stops further writes.
bool RecordingWriter::fail(const std::string &what, int error)
{
    if (problem_.empty())
        problem_ = "cannot write \"" + what + "\": " + reason(error);
    return false;
}

bool RecordingWriter::create(const std::string &folder, const Manifest &manifest)
{
    folder_ = folder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(folder, error.value());
    if (!std::filesystem::is_directory(folder, error))
        return fail(folder, ENOTDIR);
    // An error while looking counts as not empty, so nothing is written into a folder whose
    // contents are unknown.
    if (!std::filesystem::is_empty(folder, error) || error) {
        problem_ = "cannot write a recording into \"" + folder + "\": the folder is not empty";
        return false;
    }
    // After one failure the later calls return -1 without creating anything, so a single check
    // behind the three is enough.
    manifest_ = createFile(ManifestFile);
    rowsFile_ = createFile(RowsFile);
    framesFile_ = createFile(FramesFile);
    if (failed())
        return false;
    const std::string text = manifestText(manifest);
    return append(manifest_, ManifestFile, manifestBytes_, text.data(), text.size()) &&
           append(rowsFile_, RowsFile, rowsBytes_, RowsHeader, sizeof RowsHeader - 1);
}

int RecordingWriter::createFile(const char *name)
{
    if (failed())
        return -1;
    NameTakenBy taken = NameTakenBy::Nothing;
    const std::string file = path(name);
    // O_EXCL makes an existing name an error, so no earlier file is overwritten.
    const int descriptor = openRegularFile(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, FileMode, taken);
    if (descriptor < 0)
        fail(file, taken == NameTakenBy::Nothing ? errno : nameTakenError(taken).value());
    return descriptor;
}

// size is the file's length before this call and grows only once all bytes are written, so on
// failure it is the length to cut back to.
bool RecordingWriter::append(int descriptor, const char *name, uint64_t &size, const void *data, std::size_t bytes)
{
    if (failed())
        return false;
    const char *at = static_cast<const char *>(data);
    for (std::size_t left = bytes; left > 0;) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated.
        const auto written = ::write(descriptor, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 sets no errno, so a full disk is assumed. The value is saved
            // before resize_file can change errno.
            const int error = written < 0 ? errno : ENOSPC;
            // Whole or nothing: what part of it got there goes again.
            std::error_code ignored;
            std::filesystem::resize_file(path(name), size, ignored);
            return fail(path(name), error);
        }
        at += written;
        left -= std::size_t(written);
    }
    size += bytes;
    return true;
}

bool RecordingWriter::add(RecordedRow row, const uint32_t *pixels)
{
    if (failed())
        return false;
    // The row is a copy, and the offset the caller had in it is ignored.
    row.pixelsOffset = -1;
    if (pixels) {
        // Taken before the append, this is where the frame starts: after one 4 x 3 frame
        // framesBytes_ is 48, so the next offset is 12.
        const uint64_t offset = framesBytes_ / BytesPerWord;
        if (!append(framesFile_, FramesFile, framesBytes_, pixels,
                    std::size_t(uint64_t(row.width) * row.height * BytesPerWord)))
            return false;
        row.pixelsOffset = int64_t(offset);
    }
    const std::string text = rowText(row);
    if (!append(rowsFile_, RowsFile, rowsBytes_, text.data(), text.size())) {
        // The pixels without their row are not a frame of the recording.
        if (pixels) {
            std::error_code ignored;
            // Back to the frame's first byte, so the count and the file agree again.
            framesBytes_ = uint64_t(row.pixelsOffset) * BytesPerWord;
            std::filesystem::resize_file(path(FramesFile), framesBytes_, ignored);
        }
        return false;
    }
    // Counted only once pixels and row are both written.
    ++rows_;
    if (pixels)
        ++frames_;
    return true;
}

bool RecordingWriter::finish(const Manifest &closing)
{
    std::string text;
    for (const auto &[key, value] : closing)
        text += key + ' ' + escapeValue(value) + '\n';
    // After a failure the manifest still says what it can: a reader takes
    // whole lines only.
    if (manifest_ >= 0 && !text.empty()) {
        // append refuses while a failure is kept, so it is set aside for this one write and then
        // put back. Without an earlier failure, one from this write stays.
        const std::string earlier = problem_;
        problem_.clear();
        append(manifest_, ManifestFile, manifestBytes_, text.data(), text.size());
        if (!earlier.empty())
            problem_ = earlier;
    }
    // Closing can itself report a write error, so the result is taken afterwards.
    closeFiles();
    return !failed();
}

void RecordingWriter::closeFiles()
{
    for (int *descriptor : {&manifest_, &rowsFile_, &framesFile_}) {
        // The descriptor is given up even when close fails, so a second call, such as the
        // destructor's after finish(), does nothing.
        if (*descriptor >= 0 && ::close(*descriptor) != 0)
            fail(folder_, errno);
        *descriptor = -1;
    }
}

}  // namespace recording
