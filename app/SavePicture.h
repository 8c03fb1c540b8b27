// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Save picture": the frame on display written as a PNG or BMP file, chosen
// by the name's extension, through Qt's image writer. The file is written
// as stored frames are: whole or not at all, and never through a symbolic
// link or into a directory or a special file.

#include <QImage>
#include <QString>

// The name the picture is saved under: fileName, with ".png" added when it
// has no extension.
QString pictureFileName(const QString &fileName);
// Writes picture as fileName. An empty text when it was written, else why
// not, for the user.
QString writePictureFile(const QImage &picture, const QString &fileName);
