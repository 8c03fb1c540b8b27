// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the window's pictures are made. By default on the heap; the label
// that shows them may offer memory that the display server reads straight
// from, and must then be told before a picture it may still be reading is
// written again.

#include <QImage>
#include <QSize>

#include <cstddef>

class PictureMemory {
public:
    virtual ~PictureMemory() = default;

    // A picture of size in 32-bit RGB; null when none can be made.
    virtual QImage make(QSize size);
    // Returns once nothing outside the program reads picture any more.
    virtual void beforeWriting(const QImage &picture);
    // Copies bytes of a frame into a picture made here.
    virtual void write(void *to, const void *from, size_t bytes);
};

// Plain memory of the program's own.
PictureMemory &heapPictureMemory();
