// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavePicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <system_error>

#include "kits/imaging/FileOutput.h"

namespace {

// Turns a chosen file name into a picture file. pictureFileName completes the name, and
// writePictureFile then looks up the image writer by the extension, encodes the picture into
// memory and hands the bytes to writeWholeFile. An unknown extension or a failed encoding returns
// its message before the file is touched.
struct PictureFormat {
    const char *extension;
    const char *writer;
};

// The first entry also supplies the extension for names that have none, so the order matters.
constexpr PictureFormat Formats[] = {{"png", "PNG"}, {"bmp", "BMP"}};

const char *writerFor(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix();
    for (const PictureFormat &format : Formats)
        if (extension.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return format.writer;
    return nullptr;
}

}  // namespace

QString pictureFileName(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().isEmpty())
        return fileName + QLatin1Char('.') + QLatin1String(Formats[0].extension);
    // Another extension, as in scan.jpg, is kept here and turned down by writePictureFile.
    return fileName;
}

QString writePictureFile(const QImage &picture, const QString &fileName)
{
    const char *writer = writerFor(fileName);
    if (!writer)
        return QCoreApplication::translate("SavePicture", "only names ending in .png or .bmp can be written");
    // Encoded in memory first, so that the file is written in one piece by
    // the same code as stored frames.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter imageWriter(&buffer, writer);
    if (!imageWriter.write(picture))
        return imageWriter.errorString();
    std::error_code error;
    if (!writeWholeFile(QFile::encodeName(fileName).constData(), encoded.constData(), size_t(encoded.size()), error))
        return QString::fromLocal8Bit(error.message());
    return {};
}
