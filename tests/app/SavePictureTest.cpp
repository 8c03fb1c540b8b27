// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the picture on display: PNG or BMP by the name, read back equal,
// and never through a link or into a special file.

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "SavePicture.h"
#include "VideoWindow.h"

namespace {

// Words as a card writes them, with a fourth byte that is no colour.
QImage cardLikePicture()
{
    QImage picture(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        // The factors keep each colour within its byte: at most 36 * 7 = 252 for red and 22 * 11 =
        // 242 for green. The pixel at x = 3, y = 2 becomes 0xA5151601.
        for (int x = 0; x < picture.width(); ++x)
            line[x] = 0xA5000000u | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | uint32_t(x ^ y);
    }
    return picture;
}

struct FormatCase {
    const char *name;
    const char *format;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase.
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
    // An empty string means success; otherwise the text is the reason, which a failed comparison
    // prints.
    EXPECT_EQ(writePictureFile(picture, path), QString());
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray(GetParam().format));
    // The 0xA5 byte carries no colour, so it is taken out of both sides before they are compared.
    EXPECT_EQ(withoutFourthByte(reader.read()), withoutFourthByte(picture));
    // Again over the file written before: replaced whole.
    EXPECT_EQ(writePictureFile(picture.mirrored(), path), QString());
    // The mirrored picture differs from the first one, so an old file left in place would fail
    // here.
    EXPECT_EQ(withoutFourthByte(QImage(path)), withoutFourthByte(picture.mirrored()));
    // Hidden files are listed too, so a temporary file left behind by either write would show up.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{GetParam().name});
}

INSTANTIATE_TEST_SUITE_P(Names, SavedFormat,
                         ::testing::Values(FormatCase{"frame.png", "png"}, FormatCase{"frame.bmp", "bmp"},
                                           FormatCase{"Frame.PNG", "png"}, FormatCase{"frame.Bmp", "bmp"}));

TEST(SavePicture, ANameWithoutExtensionBecomesAPng)
{
    EXPECT_EQ(pictureFileName(QStringLiteral("/tmp/frame")), QStringLiteral("/tmp/frame.png"));
    EXPECT_EQ(pictureFileName(QStringLiteral("frame.bmp")), QStringLiteral("frame.bmp"));
    // An unsupported extension passes through unchanged here; the refusal comes from
    // writePictureFile.
    EXPECT_EQ(pictureFileName(QStringLiteral("frame.jpg")), QStringLiteral("frame.jpg"));
}

TEST(SavePicture, AnotherExtensionIsRefusedAndNothingWritten)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString reason = writePictureFile(cardLikePicture(), directory.filePath(QStringLiteral("frame.jpg")));
    EXPECT_TRUE(reason.contains(QStringLiteral(".png"))) << reason.toStdString();
    // QDir::System adds entries such as broken links and FIFOs, so the directory must be empty of
    // these as well.
    EXPECT_TRUE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST(SavePicture, RefusesAFifoWithoutBlocking)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString fifo = directory.filePath(QStringLiteral("frame.png"));
    // Opening a FIFO for writing normally waits for a reader. There is none here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString reason = writePictureFile(cardLikePicture(), fifo);
    EXPECT_TRUE(reason.contains(QStringLiteral("special file"))) << reason.toStdString();
    struct stat status {};
    // lstat looks at the name without opening it, and shows whether the FIFO was replaced by a
    // regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(SavePicture, RefusesALinkAndLeavesWhatItNamesAlone)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString target = directory.filePath(QStringLiteral("elsewhere.png"));
    const QString link = directory.filePath(QStringLiteral("frame.png"));
    // The first pass uses a dangling link, which a check that follows links would take for a free
    // name. The second pass has a real file to protect.
    for (const bool targetExists : {false, true}) {
        if (targetExists) {
            // Mirrored, so that writing through the link would visibly change the target.
            ASSERT_EQ(writePictureFile(cardLikePicture().mirrored(), target), QString());
        }
        // QFile::link does not replace an existing name, so the link of the first pass must go
        // first. In that first pass there is nothing to remove, and the result is ignored.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        const QString reason = writePictureFile(cardLikePicture(), link);
        EXPECT_TRUE(reason.contains(QStringLiteral("symbolic link"))) << reason.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            EXPECT_EQ(withoutFourthByte(QImage(target)), withoutFourthByte(cardLikePicture().mirrored()));
        }
    }
}

}  // namespace
