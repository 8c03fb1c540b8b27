// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureMemory.h"

QImage PictureMemory::make(QSize size)
{
    return QImage(size, QImage::Format_RGB32);
}

void PictureMemory::beforeWriting(const QImage &)
{
}

PictureMemory &heapPictureMemory()
{
    static PictureMemory heap;
    return heap;
}
