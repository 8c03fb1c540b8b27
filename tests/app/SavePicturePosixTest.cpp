// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the picture on display never goes through a link or into a special
// file.

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "CardLikePicture.h"
#include "SavePicture.h"
#include "VideoWindow.h"

namespace {

// Opening a FIFO for writing normally waits for a reader, and this test has none: a writer that
// simply opened the name would hang here instead of returning a reason.
TEST(SavePicture, RefusesAFifoWithoutBlocking)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString fifo = directory.filePath(QStringLiteral("frame.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString reason = writePictureFile(cardLikePicture(), fifo);
    EXPECT_TRUE(reason.contains(QStringLiteral("special file"))) << reason.toStdString();
    // The name must still be the FIFO, not a picture file put in its place; lstat looks at the
    // name itself and follows no link.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(SavePicture, RefusesALinkAndLeavesWhatItNamesAlone)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString target = directory.filePath(QStringLiteral("elsewhere.png"));
    const QString link = directory.filePath(QStringLiteral("frame.png"));
    // First the link dangles, so a write through it would create the target; then it names a
    // mirrored picture, so a write through it would show as the unmirrored one.
    for (const bool targetExists : {false, true}) {
        if (targetExists) {
            ASSERT_EQ(writePictureFile(cardLikePicture().mirrored(), target), QString());
        }
        // Nothing is there in the first round, so the result is ignored; in the second the old
        // link has to go, as QFile::link replaces no existing name.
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
