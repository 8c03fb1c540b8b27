// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the picture on display: PNG or BMP by the name, read back equal.

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CardLikePicture.h"
#include "SavePicture.h"
#include "VideoWindow.h"

namespace {

struct FormatCase {
    const char *name;
    const char *format;
};

// GoogleTest finds this by argument type and shows the file name for a failing parameter instead
// of the struct's bytes.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

class SavedFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SavedFormat, ReadsBackEqualInTheFormatOfTheName)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QLatin1String(GetParam().name));
    const QImage picture = cardLikePicture();
    // An empty string means the picture was written; otherwise the string returned is the reason
    // for the refusal.
    EXPECT_EQ(writePictureFile(picture, path), QString());
    {
        // Closed again before the file is replaced: Windows replaces no open file.
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(GetParam().format));
        EXPECT_EQ(withoutFourthByte(reader.read()), withoutFourthByte(picture));
    }
    // Again over the file written before: replaced whole.
    EXPECT_EQ(writePictureFile(picture.mirrored(), path), QString());
    // The mirrored picture tells the second write from the first: had the old file stayed, this
    // would read back unmirrored.
    EXPECT_EQ(withoutFourthByte(QImage(path)), withoutFourthByte(picture.mirrored()));
    // Hidden files are listed too, so a temporary file left by either write would show up beside
    // the picture. The name must also keep its case, as in "Frame.PNG".
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{GetParam().name});
}

// The last two names show that the extension's case does not matter: "Frame.PNG" must still be
// read back as "png".
INSTANTIATE_TEST_SUITE_P(Names, SavedFormat,
                         ::testing::Values(FormatCase{"frame.png", "png"}, FormatCase{"frame.bmp", "bmp"},
                                           FormatCase{"Frame.PNG", "png"}, FormatCase{"frame.Bmp", "bmp"}));

// Only a missing extension is filled in. "frame.jpg" comes back unchanged, not as "frame.jpg.png",
// and so reaches writePictureFile, which refuses it in the next test.
TEST(SavePicture, ANameWithoutExtensionBecomesAPng)
{
    EXPECT_EQ(pictureFileName(QStringLiteral("/tmp/frame")), QStringLiteral("/tmp/frame.png"));
    EXPECT_EQ(pictureFileName(QStringLiteral("frame.bmp")), QStringLiteral("frame.bmp"));
    EXPECT_EQ(pictureFileName(QStringLiteral("frame.jpg")), QStringLiteral("frame.jpg"));
}

TEST(SavePicture, AnotherExtensionIsRefusedAndNothingWritten)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString reason = writePictureFile(cardLikePicture(), directory.filePath(QStringLiteral("frame.jpg")));
    EXPECT_TRUE(reason.contains(QStringLiteral(".png"))) << reason.toStdString();
    EXPECT_TRUE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

}  // namespace
