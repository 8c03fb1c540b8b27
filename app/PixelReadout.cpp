// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelReadout.h"

#include <QCoreApplication>

#include "kits/stamp/FrameStamp.h"

namespace {

constexpr int WordDigits = 8;
constexpr int Hexadecimal = 16;

// Upper-case hexadecimal as the log writes identifiers, with at least digits digits.
QString hexadecimal(uint32_t value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, Hexadecimal).toUpper().rightJustified(digits, u'0');
}

// The pixel's word with its fourth byte, which a 32-bit picture keeps.
uint32_t wordAt(const QImage &picture, QPoint pixel)
{
    if (picture.depth() != 32)
        return picture.pixel(pixel);
    return reinterpret_cast<const uint32_t *>(picture.constScanLine(pixel.y()))[pixel.x()];
}

}  // namespace

QString pixelReadout(const QImage &picture, QPoint pixel)
{
    const uint32_t word = wordAt(picture, pixel);
    const QRgb colour = picture.pixel(pixel);
    QString text = QCoreApplication::translate("PixelReadout", "x %1, y %2: R %3 G %4 B %5, %6")
                       .arg(pixel.x())
                       .arg(pixel.y())
                       .arg(qRed(colour))
                       .arg(qGreen(colour))
                       .arg(qBlue(colour))
                       .arg(hexadecimal(word, WordDigits));
    // Only the stamp's first row is read: a frame's identifier and channel
    // are shown whether or not its sums still match.
    if (picture.depth() == 32 && !picture.isNull()) {
        stamp::StampReader reader;
        reader.begin(reinterpret_cast<const uint32_t *>(picture.constScanLine(0)), uint32_t(picture.width()),
                     uint32_t(picture.height()));
        if (reader.finish() != stamp::StampCheck::Missing)
            text += QCoreApplication::translate("PixelReadout", "; frame %1, channel %2")
                        .arg(hexadecimal(reader.fields().frameId, 1))
                        .arg(reader.fields().channel);
    }
    return text;
}
