// SPDX-License-Identifier: GPL-3.0-or-later
// Saving by file name: the writer chosen by extension, and the reasons given
// when nothing or not everything could be written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include "ImagingTestSupport.h"
#include "PictureFileFixture.h"
#include "kits/files/RegularFile.h"

namespace {

struct NameCase {
    const char *name;
    bool written;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << '"' << c.name << '"';
}

class PictureFileExtension : public PictureFile, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PictureFileExtension, OnlyBmpWithoutRegardToCaseIsWritten)
{
    // Makes the parent of sub.bmp/Frame0 exist, so that name fails for its missing extension and
    // not for a missing directory. It also shows that a dot in a directory name does not count.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.bmp"));
    const NameCase &c = GetParam();
    EXPECT_EQ(save(std::make_unique<Raster2D_8BitRGBA>(2, 2), c.name), c.written) << c.name;
    if (c.written) {
        EXPECT_FALSE(error);
        // A row of two pixels is 6 bytes padded to 8, so the file has 54 + 16 = 70 bytes.
        EXPECT_EQ(readFileBytes(path(c.name)).size(), 54u + 2 * 8);
    } else {
        EXPECT_EQ(error, std::errc::not_supported);
        // The refusal must come before the file is created, or an empty one would be left behind.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path(c.name)))) << c.name;
    }
}

// The tests are numbered because the names contain dots and slashes, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureFileExtension,
    ::testing::Values(NameCase{"Frame0.bmp", true}, NameCase{"Frame0.BMP", true},
                      NameCase{"Frame0.bMp", true}, NameCase{"a.b.bmp", true},
                      NameCase{"Frame0.png", false}, NameCase{"Frame0", false},
                      NameCase{"Frame0.", false}, NameCase{"Frame0.bmp.txt", false},
                      NameCase{"Frame0.bmpx", false}, NameCase{"sub.bmp/Frame0", false}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

struct SystemFailure {
    const char *id;
    const char *name;
    int error;
};

void PrintTo(const SystemFailure &c, std::ostream *out)
{
    *out << '"' << c.name << '"';
}

// Windows finds no such path where POSIX says a part of it is no directory.
#ifdef _WIN32
constexpr int FileAsFolderError = ENOENT;
#else
constexpr int FileAsFolderError = ENOTDIR;
#endif

class PictureFileFailure : public PictureFile, public ::testing::WithParamInterface<SystemFailure> {};

TEST_P(PictureFileFailure, GivesTheSystemsReason)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    // A regular file used as if it were a directory is what produces ENOTDIR in the second case.
    ASSERT_TRUE(save(std::make_unique<Raster2D_8BitRGBA>(), "plain.bmp"));
    const SystemFailure &c = GetParam();
    EXPECT_FALSE(save(std::make_unique<Raster2D_8BitRGBA>(4, 4), c.name));
    EXPECT_EQ(error.value(), c.error);
    // Comparing the text too shows that the code carries the system's own message for that errno
    // value.
    EXPECT_EQ(error.message(), std::strerror(c.error));
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFileFailure,
                         ::testing::Values(SystemFailure{"MissingFolder", "missing/Frame0.bmp", ENOENT},
                                           SystemFailure{"FileAsFolder", "plain.bmp/Frame0.bmp", FileAsFolderError}),
                         [](const auto &info) { return std::string(info.param.id); });

// A name held by anything but a regular file is never written through (the
// link's case is POSIX's, in PictureFilePosixTest.cpp).
TEST_F(PictureFile, NameTakenByADirectoryIsRefused)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    EXPECT_FALSE(save(std::make_unique<Raster2D_8BitRGBA>(4, 4), "taken.bmp"));
    EXPECT_EQ(error, nameTakenError(NameTakenBy::Directory));
    EXPECT_EQ(error.message(), "the name is taken by a directory");
}

TEST_F(PictureFile, PictureWithoutPixelsGivesTheHeaderAlone)
{
    // The Picture holds a null raster here, which must save just like an empty one.
    ASSERT_TRUE(save(nullptr, "Frame0.bmp")) << error.message();
    EXPECT_EQ(readFileBytes(path("Frame0.bmp")), bmpHeader(0, 0));
}

TEST_F(PictureFile, SmallerPictureOverwritesTheWholeFile)
{
    // The first file takes 54 + 480 * 1920 = 921654 bytes and the second 58, so anything left over
    // from the first would show in the comparison.
    ASSERT_TRUE(save(makeRaster(640, 480, [](uint32_t, uint32_t) { return 0xFFFFFFu; }),
                     "Frame0.bmp"));
    auto small = makeRaster(1, 1, [](uint32_t, uint32_t) { return 0x123456u; });
    // Must be computed before the raster is moved into save(), which leaves small null.
    const Bytes expected = expectedBmp(*small);
    ASSERT_TRUE(save(std::move(small), "Frame0.bmp")) << error.message();
    EXPECT_EQ(readFileBytes(path("Frame0.bmp")), expected);
}

// A raster of any size whose rows all show one line, to reach sizes beyond
// the format without the memory they would take.
class OneLineRaster : public Raster2D_8BitRGBA {
public:
    // With a height of 0 no line is allocated, so the width of 0x80000000 costs no memory; a real
    // line would take 8 GiB.
    OneLineRaster(uint32_t width, uint32_t height) : line_(height ? width : 0)
    {
        // The base is built empty and its fields are then set directly, which avoids allocating
        // the pixels: 65535 x 65535 of them would take about 17 GB. The rows point into line_, so
        // it must not be resized afterwards.
        width_ = width;
        height_ = height;
        rows_ = height ? new uint32_t *[height] : nullptr;
        for (uint32_t y = 0; y < height; ++y)
            rows_[y] = line_.data();
    }

private:
    std::vector<uint32_t> line_;
};

struct TooLarge {
    uint32_t width, height;
};

void PrintTo(const TooLarge &c, std::ostream *out)
{
    *out << c.width << " x " << c.height;
}

class PictureFileTooLarge : public PictureFile, public ::testing::WithParamInterface<TooLarge> {};

TEST_P(PictureFileTooLarge, IsRefusedBeforeTheFileIsTouched)
{
    // The file already there stays as it was.
    ASSERT_TRUE(save(std::make_unique<Raster2D_8BitRGBA>(), "Frame0.bmp"));
    EXPECT_FALSE(save(std::make_unique<OneLineRaster>(GetParam().width, GetParam().height),
                      "Frame0.bmp"));
    EXPECT_EQ(error, std::errc::file_too_large);
    // The size has to be checked before the file is opened for writing, since truncating it would
    // already lose the old contents.
    EXPECT_EQ(readFileBytes(path("Frame0.bmp")), bmpHeader(0, 0));
}

// A width of 65535 gives a stride of 196608 and an image of 12884705280 bytes, far above the
// 32-bit limit of 4294967295. In the second case the height is 0, so only the width is at fault:
// 2147483648 is one more than a signed 32-bit field holds.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureFileTooLarge,
    ::testing::Values(TooLarge{65535, 65535},     // file size beyond 32 bits
                      TooLarge{0x80000000u, 0}),   // width beyond the signed field
    [](const auto &info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

} // namespace
