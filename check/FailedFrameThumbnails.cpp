// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailedFrameThumbnails.h"

#include "FrameRecord.h"
#include "kits/imaging/BmpWriter.h"
#include "kits/recording/RecordingReader.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace check {

namespace {

// Reads a recording back and makes small BMP pictures of its first failed frames.
// failedFrameThumbnails walks the rows in order, counts those that failedRow picks and passes the
// ones with pixels to thumbnailOf, which reads the frame, has scaleDown average it and encodes the
// result. The first problem ends the making of pictures, but the counting goes on. A row whose
// result key names no known outcome is not counted as failed.
bool failedRow(const recording::RecordedRow &row)
{
    const auto outcome = frameOutcomeOfKey(row.result);
    return outcome && cardFailed(*outcome);
}

// Each thumbnail pixel the mean of the block of frame pixels it covers, per
// colour; the blocks tile the frame.
void scaleDown(const uint32_t *pixels, uint32_t width, uint32_t height, Raster2D_8BitRGBA &thumbnail)
{
    const uint32_t tw = thumbnail.width(), th = thumbnail.height();
    for (uint32_t y = 0; y < th; ++y) {
        // The product is taken in 64 bits so that it cannot overflow. Each block ends where the
        // next begins, so no pixel is skipped or counted twice: 400 pixels onto 160 give the
        // blocks 0 to 2, 2 to 5, 5 to 7 and so on, end excluded.
        const uint32_t top = uint32_t(uint64_t(y) * height / th);
        const uint32_t bottom = uint32_t(uint64_t(y + 1) * height / th);
        for (uint32_t x = 0; x < tw; ++x) {
            const uint32_t left = uint32_t(uint64_t(x) * width / tw);
            const uint32_t right = uint32_t(uint64_t(x + 1) * width / tw);
            uint64_t sums[3] = {0, 0, 0};
            for (uint32_t sy = top; sy < bottom; ++sy)
                for (uint32_t sx = left; sx < right; ++sx) {
                    const uint32_t word = pixels[std::size_t(sy) * width + sx];
                    for (int c = 0; c < 3; ++c)
                        sums[c] += (word >> (8 * c)) & 0xff;
                }
            // Never 0 as long as the thumbnail is no larger than the frame in either direction,
            // which thumbnailSize ensures; a larger one would have empty blocks and divide by zero
            // below.
            const uint64_t count = uint64_t(bottom - top) * (right - left);
            uint32_t mean = 0;
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 12 / 4 = 3, not 2. The top byte of the word stays 0.
            for (int c = 0; c < 3; ++c)
                mean |= uint32_t((sums[c] + count / 2) / count) << (8 * c);
            thumbnail.row(y)[x] = mean;
        }
    }
}

// False, with problem set, when the frame cannot be read or scaled.
bool thumbnailOf(recording::RecordingReader &reader, const recording::RecordedRow &row, FrameThumbnail &out,
                 std::string &problem)
{
    std::vector<uint32_t> words;
    try {
        words.resize(row.words());
    } catch (const std::bad_alloc &) {
        problem = "no memory for the frame of poll " + std::to_string(row.index);
        return false;
    }
    if (!reader.pixels(row, words.data())) {
        problem = reader.problem();
        return false;
    }
    thumbnailSize(row.width, row.height, out.width, out.height);
    Raster2D_8BitRGBA thumbnail(out.width, out.height);
    // A raster that does not have the width asked for is taken as a failed allocation, and must be
    // caught before scaleDown writes into its rows.
    if (thumbnail.width() != out.width) {
        problem = "no memory for a thumbnail";
        return false;
    }
    scaleDown(words.data(), row.width, row.height, thumbnail);
    std::size_t size = 0;
    std::error_code error;
    const uint8_t *bmp = encodeBmp(thumbnail, size, error);
    if (!bmp) {
        problem = "a thumbnail cannot be made: " + error.message();
        return false;
    }
    out.row = row;
    out.bmp.assign(reinterpret_cast<const char *>(bmp), size);
    return true;
}

}  // namespace

void thumbnailSize(uint32_t width, uint32_t height, uint32_t &thumbnailWidth, uint32_t &thumbnailHeight)
{
    const uint32_t side = std::max(width, height);
    if (side <= ThumbnailSide) {
        thumbnailWidth = width;
        thumbnailHeight = height;
        return;
    }
    // A frame of 1920 x 1080 becomes 160 x 90. For 2000 x 4 the height would come to 0, so it is
    // raised to 1.
    thumbnailWidth = std::max<uint32_t>(1, uint32_t(uint64_t(width) * ThumbnailSide / side));
    thumbnailHeight = std::max<uint32_t>(1, uint32_t(uint64_t(height) * ThumbnailSide / side));
}

RecordingThumbnails failedFrameThumbnails(const std::string &folder)
{
    RecordingThumbnails result;
    result.folder = folder;
    // Set before the folder is opened, so a recording that cannot be read back still counts as
    // written and carries its problem.
    result.written = true;
    recording::RecordingReader reader;
    if (!reader.open(folder)) {
        result.problem = reader.problem();
        return result;
    }
    for (const recording::RecordedRow &row : reader.rows()) {
        if (!failedRow(row))
            continue;
        ++result.failedRows;
        // Rows are counted before this test, so failedRows also covers frames without pixels,
        // those past the first MostThumbnails and those after a problem.
        if (row.words() == 0 || result.thumbnails.size() == MostThumbnails || !result.problem.empty())
            continue;
        FrameThumbnail thumbnail;
        // On failure the problem is set and this thumbnail is dropped; those made earlier stay in
        // the result.
        if (thumbnailOf(reader, row, thumbnail, result.problem))
            result.thumbnails.push_back(std::move(thumbnail));
    }
    return result;
}

}  // namespace check
