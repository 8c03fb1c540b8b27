// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureMemory.h"

#include <cstring>

// Default picture memory on the heap: make leaves the pixels uninitialised, no outside reader has
// to be waited for, and write is a plain copy.
QImage PictureMemory::make(QSize size)
{
    return QImage(size, QImage::Format_RGB32);
}

void PictureMemory::beforeWriting(const QImage &)
{
}

void PictureMemory::write(void *to, const void *from, size_t bytes)
{
    std::memcpy(to, from, bytes);
}

PictureMemory &heapPictureMemory()
{
    static PictureMemory heap;
    return heap;
}
