// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's three pictures at build time, so that they are made
// from this source rather than kept as opaque binaries:
//   Sendrik.ico                     the window icon, several sizes in one file
//   ikona_Sendrik_aboutDialog.png   the 32 x 32 product picture
//   logo_morvane.png                the 245 x 67 logo of the About dialog
//   hicolor/<n>x<n>/apps/<name>.png  the desktop's icon at each size given
// Usage: drawIcons <output directory> <desktop icon name> <size>...

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int IcoSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The size from which an icon file's picture is PNG rather than a bitmap.
constexpr int PngIconSize = 256;
constexpr int ProductPictureSize = 32;
constexpr QSize LogoSize(245, 67);

const QColor DeepBlue(0x12, 0x3a, 0x6b);
const QColor Teal(0x1f, 0x8a, 0x9e);
const QColor Signal(0xf2, 0xa9, 0x00);

// The product mark: a card with its contact fingers and a lens-like frame
// window, which reads as "frame grabber" at 16 pixels as well as at 64.
void drawProductMark(QPainter &p, const QRectF &box)
{
    // Every measure below is a fraction of the width, so the box has to be square for the mark to
    // fit it.
    const qreal s = box.width();
    p.save();
    p.translate(box.topLeft());
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient spans the full height s while the card ends at 0.78 s, so the card's lower edge
    // stops short of pure DeepBlue.
    QLinearGradient body(0, 0, 0, s);
    body.setColorAt(0, Teal);
    body.setColorAt(1, DeepBlue);
    QPainterPath card;
    card.addRoundedRect(QRectF(s * 0.03, s * 0.06, s * 0.94, s * 0.72), s * 0.12, s * 0.12);
    p.fillPath(card, body);

    // Contact fingers along the bottom edge.
    p.setPen(Qt::NoPen);
    p.setBrush(Signal);
    const int fingers = 5;
    const qreal fingerWidth = s * 0.1;
    // Spreads the fingers evenly from 0.1 s to 0.9 s. For s = 64 a finger is 6.4 wide and the gap
    // is (51.2 - 32) / 4 = 4.8, so the last one runs from 51.2 to 57.6.
    const qreal gap = (s * 0.8 - fingers * fingerWidth) / (fingers - 1);
    for (int i = 0; i < fingers; ++i)
        p.drawRect(QRectF(s * 0.1 + i * (fingerWidth + gap), s * 0.8, fingerWidth, s * 0.16));

    // The frame window with a lens in it.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.18, s * 0.68, s * 0.48), s * 0.05, s * 0.05);
    p.setBrush(DeepBlue);
    p.drawEllipse(QPointF(s * 0.5, s * 0.42), s * 0.17, s * 0.17);
    p.setBrush(Signal);
    p.drawEllipse(QPointF(s * 0.5, s * 0.42), s * 0.07, s * 0.07);
    // Gives the caller back its own origin, pen and brush; without this, the text in logo() would
    // be shifted by the mark's offset.
    p.restore();
}

QImage productPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be filled before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawProductMark(p, QRectF(0, 0, size, size));
    // Painting has to be finished before the image is read for the conversion.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage logo()
{
    QImage image(LogoSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The 55-pixel mark leaves a margin of 6 above and below in the 67-pixel height, and ends at x
    // = 61, clear of the text at 70.
    drawProductMark(p, QRectF(6, 6, 55, 55));

    QFont wordmark(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so that the layout does not depend on the screen's resolution.
    wordmark.setPixelSize(30);
    wordmark.setBold(true);
    p.setFont(wordmark);
    p.setPen(DeepBlue);
    p.drawText(QRectF(70, 4, 172, 38), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvel"));

    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(11);
    p.setFont(tagline);
    p.setPen(Teal);
    p.drawText(QRectF(71, 42, 172, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("frame-grabber test tool"));
    p.setPen(QPen(Signal, 2));
    // Runs along y = 42, where the wordmark's box (4 + 38) ends and the tagline's begins.
    p.drawLine(QPointF(71, 42), QPointF(238, 42));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Qt's ICO writer stores one picture per file; an icon file for a window
// should carry several sizes, so the single-picture files are merged into one
// directory: a 6-byte header (reserved, type 1, count), a 16-byte entry per
// picture whose last field is its data's offset, then the data.
bool writeIco(const QString &path, const QList<QImage> &images)
{
    constexpr quint32 HeaderSize = 6;
    constexpr quint32 EntrySize = 16;

    struct Picture {
        quint8 width, height, colours, reserved;
        quint16 planes, bitsPerPixel;
        QByteArray data;
    };
    QList<Picture> pictures;
    for (const QImage &image : images) {
        // From 256 pixels on the picture is stored as PNG, as Windows reads
        // it since Vista: as a bitmap it alone would be 260 KB.
        if (image.width() >= PngIconSize) {
            QBuffer png;
            png.open(QIODevice::WriteOnly);
            if (!QImageWriter(&png, "png").write(image)) {
                std::fprintf(stderr, "drawIcons: cannot encode a %dx%d icon as PNG\n", image.width(), image.height());
                return false;
            }
            // Width and height 0 stand for 256.
            pictures.append(Picture{0, 0, 0, 0, 1, 32, png.data()});
            continue;
        }
        QBuffer single;
        single.open(QIODevice::ReadWrite);
        QImageWriter writer(&single, "ico");
        if (!writer.write(image)) {
            std::fprintf(stderr, "drawIcons: cannot encode a %dx%d icon: %s\n", image.width(),
                         image.height(), qPrintable(writer.errorString()));
            return false;
        }
        QDataStream in(single.data());
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 reserved, type, count;
        Picture picture;
        quint32 size, offset;
        in >> reserved >> type >> count >> picture.width >> picture.height >> picture.colours >>
            picture.reserved >> picture.planes >> picture.bitsPerPixel >> size >> offset;
        if (in.status() != QDataStream::Ok || type != 1 || count != 1 ||
            qint64(offset) + size > single.size()) {
            std::fprintf(stderr, "drawIcons: unexpected ICO layout from Qt's writer\n");
            return false;
        }
        picture.data = single.data().mid(offset, size);
        pictures.append(picture);
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "drawIcons: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pictures.size());
    quint32 offset = HeaderSize + EntrySize * quint32(pictures.size());
    for (const Picture &picture : pictures) {
        out << picture.width << picture.height << picture.colours << picture.reserved << picture.planes
            << picture.bitsPerPixel << quint32(picture.data.size()) << offset;
        offset += quint32(picture.data.size());
    }
    for (const Picture &picture : pictures)
        out.writeRawData(picture.data.constData(), int(picture.data.size()));
    file.close();
    if (out.status() != QDataStream::Ok || file.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "drawIcons: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool writePng(const QString &path, const QImage &image)
{
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "drawIcons: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// An empty size list writes nothing and counts as success.
bool writeHicolorIcons(const QDir &out, const QString &name, const QList<int> &sizes)
{
    for (int size : sizes) {
        // Both %1 take the same number: 48 gives hicolor/48x48/apps.
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "drawIcons: cannot create %s\n", qPrintable(out.filePath(folder)));
            return false;
        }
        if (!writePng(out.filePath(folder + QLatin1Char('/') + name + QLatin1String(".png")), productPicture(size)))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    // Needed before any text is drawn, because Qt's fonts depend on it. It also removes the
    // options Qt recognises from argc and argv, so the code below sees only what remains.
    QGuiApplication app(argc, argv);
    QList<int> hicolorSizes;
    // Sizes start at the third argument and are all checked before the first file is written. With
    // fewer arguments the loop does not run and the usage check below answers.
    for (int i = 3; i < argc; ++i) {
        bool number = false;
        hicolorSizes.append(QByteArray(argv[i]).toInt(&number));
        if (!number || hicolorSizes.last() < 1) {
            std::fprintf(stderr, "drawIcons: not an icon size: %s\n", argv[i]);
            return 2;
        }
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: drawIcons <output directory> <desktop icon name> <size>...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the output directory itself, with any missing parents; one that already exists is no
    // error.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "drawIcons: cannot create %s\n", argv[1]);
        return 1;
    }

    QList<QImage> icoImages;
    for (int size : IcoSizes)
        icoImages.append(productPicture(size));

    const bool ok = writeIco(out.filePath(QStringLiteral("Sendrik.ico")), icoImages) &&
                    writePng(out.filePath(QStringLiteral("ikona_Sendrik_aboutDialog.png")),
                             productPicture(ProductPictureSize)) &&
                    writePng(out.filePath(QStringLiteral("logo_morvane.png")), logo()) &&
                    writeHicolorIcons(out, QString::fromLocal8Bit(argv[2]), hicolorSizes);
    return ok ? 0 : 1;
}
