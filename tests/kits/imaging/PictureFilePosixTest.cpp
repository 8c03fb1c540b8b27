// SPDX-License-Identifier: GPL-3.0-or-later
// Saving by file name through a symbolic link: refused, and what the link
// names is left alone.

#include <QFile>

#include "ImagingTestSupport.h"
#include "PictureFileFixture.h"
#include "kits/files/RegularFile.h"

namespace {

TEST_F(PictureFile, NameTakenByALinkIsRefused)
{
    ASSERT_TRUE(save(std::make_unique<Raster2D_8BitRGBA>(), "plain.bmp"));
    const Bytes before = readFileBytes(path("plain.bmp"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("plain.bmp")), QString::fromStdString(path("link.bmp"))));
    EXPECT_FALSE(save(std::make_unique<Raster2D_8BitRGBA>(4, 4), "link.bmp"));
    EXPECT_EQ(error, nameTakenError(NameTakenBy::SymbolicLink));
    EXPECT_EQ(readFileBytes(path("plain.bmp")), before);
}

}  // namespace
