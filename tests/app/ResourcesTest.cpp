// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures under ":/icons/".

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <set>

namespace {

// A name missing from the resources gives a null QImage of size 0 x 0, so a picture left out of
// the build fails here too.
TEST(Resources, PicturesHaveTheirSizes)
{
    EXPECT_EQ(QImage(QStringLiteral(":/icons/logo_morvane.png")).size(), QSize(245, 67));
    EXPECT_EQ(QImage(QStringLiteral(":/icons/ikona_Sendrik_aboutDialog.png")).size(), QSize(32, 32));
}

TEST(Resources, WindowIconIsAnIcoFileWithSeveralSizes)
{
    QImageReader reader(QStringLiteral(":/icons/Sendrik.ico"));
    EXPECT_EQ(reader.format(), QByteArray("ico"));
    std::set<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.width(), image.height());
        // Drawn, not blank: the corners are clear, the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
        sizes.insert(image.width());
    }
    // Width alone stands for the size, since each picture was found square above. The set ignores
    // the order in the file and counts a repeated size once; a reader that finds no pictures
    // leaves it empty and fails here.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
