// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's pictures a frame is shown from. The label shows image; a new
// frame is copied into a second picture of the same size, which then
// becomes image. The picture written is thus never the one the label still
// shows: Qt would first copy that one into fresh memory, which costs more
// than the frame's own copy (about 23 ms for 1920 x 1080 against well under
// 1 ms).

#include "PictureMemory.h"
#include "acquisition/FramePictures.h"

#include <QImage>

#include <memory>

// Makes image a picture of the frame's size in 32-bit RGB, in memory:
// dropped when its size differs, created when missing. False when no
// picture can be made.
bool fitPicture(std::unique_ptr<QImage> &image, FrameSize size, PictureMemory &memory = heapPictureMemory());

// Copies a frame of image's size (rows of width 32-bit pixels, packed) into
// spare, which is re-created only when its size differs from image's, and
// swaps the two: image then holds the frame. Without memory for spare the
// frame is copied into image itself. reader, when given and summing, copies
// each line and sums it in the same pass; false when not every line reached
// it. spare is made in memory, and memory is told before a picture is
// written.
bool takeFrame(std::unique_ptr<QImage> &image, std::unique_ptr<QImage> &spare, const void *pixels,
               stamp::StampReader *reader = nullptr, PictureMemory &memory = heapPictureMemory());

// A copy of picture of its own, made in memory (a picture held on display
// while frames go on being written into the ones it came from); a copy of
// the heap where memory has none.
QImage copyInto(const QImage &picture, PictureMemory &memory);

class ImagePictures : public FramePictures {
public:
    bool fit(FrameSize size) override { return fitPicture(image, size, *memory); }
    bool take(const uint32_t *pixels, stamp::StampReader *reader) override
    {
        return takeFrame(image, spare, pixels, reader, *memory);
    }

    // Where both pictures are made: the label's own memory where it has
    // one, so that it shows them without a copy.
    PictureMemory *memory = &heapPictureMemory();

    std::unique_ptr<QImage> image;  // the picture on display
    // The next frame is copied into this one, which then becomes image.
    std::unique_ptr<QImage> spare;
};
