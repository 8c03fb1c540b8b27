// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImagePictures.h"

#include <cstring>
#include <utility>

namespace {

constexpr int BytesPerPixel = 4;

bool hasSize(const QImage &picture, int width, int height)
{
    return picture.width() == width && picture.height() == height;
}

// False when a line cannot be written (no memory to detach the picture).
bool copyLines(QImage &picture, const void *pixels, stamp::StampReader *reader, PictureMemory &memory)
{
    const int lineBytes = picture.width() * BytesPerPixel;
    const auto *source = static_cast<const uchar *>(pixels);
    if ((!reader || !reader->summing()) && picture.bytesPerLine() == lineBytes) {
        // One copy of the whole frame: copied line by line, a line's memcpy
        // takes the processor's string move, which on some processors (AMD
        // Zen measured) runs five times slower when the picture's lines lie
        // 1 to 31 bytes past the frame's modulo 4096, as either of the two
        // pictures may.
        uchar *bits = picture.bits();
        if (!bits)
            return false;
        memory.write(bits, source, size_t(picture.sizeInBytes()));
        return true;
    }
    for (int i = 0; i < picture.height(); ++i) {
        uchar *line = picture.scanLine(i);
        if (!line)
            return false;
        const uchar *from = source + static_cast<size_t>(i) * lineBytes;
        if (reader)
            reader->copyRow(uint32_t(i), reinterpret_cast<uint32_t *>(line), reinterpret_cast<const uint32_t *>(from));
        else
            memory.write(line, from, size_t(lineBytes));
    }
    return true;
}

}  // namespace

bool fitPicture(std::unique_ptr<QImage> &image, FrameSize size, PictureMemory &memory)
{
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (image && !hasSize(*image, width, height))
        image.reset();
    if (!image) {
        auto fresh = std::make_unique<QImage>(memory.make(QSize(width, height)));
        if (fresh->isNull())
            return false;
        image = std::move(fresh);
    }
    return true;
}

bool takeFrame(std::unique_ptr<QImage> &image, std::unique_ptr<QImage> &spare, const void *pixels,
               stamp::StampReader *reader, PictureMemory &memory)
{
    if (!spare || !hasSize(*spare, image->width(), image->height())) {
        auto fresh = std::make_unique<QImage>(memory.make(image->size()));
        if (fresh->isNull()) {
            spare.reset();
            memory.beforeWriting(*image);
            return copyLines(*image, pixels, reader, memory);
        }
        spare = std::move(fresh);
    }
    memory.beforeWriting(*spare);
    if (!copyLines(*spare, pixels, reader, memory))
        return false;
    std::swap(image, spare);
    return true;
}

QImage copyInto(const QImage &picture, PictureMemory &memory)
{
    QImage copy = picture.format() == QImage::Format_RGB32 ? memory.make(picture.size()) : QImage();
    if (copy.isNull() || copy.bytesPerLine() != picture.bytesPerLine())
        return picture.copy();
    std::memcpy(copy.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
    return copy;
}
