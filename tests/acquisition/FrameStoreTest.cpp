// SPDX-License-Identifier: GPL-3.0-or-later
// The frame store: file numbering, the raster over the frame's own pixels,
// the header-only file of a failed transfer, and the log lines of a run of
// files that cannot be written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FrameStore.h"
#include "LogCapture.h"
#include "Raster2D_8BitRGBAext.h"
#include "SmallFileSystem.h"
#include "SpecialFiles.h"

namespace {

// Runs each test in a fresh working directory of its own.
class FrameStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(startDir); }

    static QByteArray fileBytes(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const QString startDir = QDir::currentPath();
    QTemporaryDir dir;
    FrameStore store;
    uint32_t frameCount = 0;
};

TEST_F(FrameStoreTest, NumbersRunFromZeroTo1000ThenOverwriteZero)
{
    // A 1 x 1 frame whose pixel is the number it is stored under (plus one).
    uint32_t pixel = 0;
    const auto storeNext = [&] {
        pixel = frameCount + 1;
        store.storeFrame(frameCount, 1, 1, &pixel);
    };
    const auto storedPixel = [](uint32_t number) {
        const QImage image(QStringLiteral("Frame%1.bmp").arg(number), "BMP");
        return image.isNull() ? 0u : image.pixel(0, 0) & 0xFFFFFFu;
    };

    storeNext();
    EXPECT_TRUE(QFile::exists("Frame0.bmp"));
    EXPECT_EQ(frameCount, 1u);
    while (frameCount != 0)
        storeNext();
    EXPECT_EQ(QDir().entryList({"Frame*.bmp"}, QDir::Files).size(), 1001);
    EXPECT_EQ(storedPixel(0), 1u);
    EXPECT_EQ(storedPixel(999), 1000u);
    EXPECT_EQ(storedPixel(1000), 1001u);
    EXPECT_FALSE(QFile::exists("Frame1001.bmp"));

    // The next one is number 0 again, written over the first file.
    pixel = 0xABCDEF;
    store.storeFrame(frameCount, 1, 1, &pixel);
    EXPECT_EQ(frameCount, 1u);
    EXPECT_EQ(storedPixel(0), 0xABCDEFu);
}

TEST_F(FrameStoreTest, StoresTheFramesPixelsAsShown)
{
    const uint32_t width = 7, height = 3;
    std::vector<uint32_t> frame(width * height);
    for (uint32_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xC0000000u | (i * 0x0A0B0Cu & 0xFFFFFFu);
    frameCount = 42;
    store.storeFrame(frameCount, width, height, frame.data());
    EXPECT_EQ(frameCount, 43u);

    const QImage image("Frame42.bmp", "BMP");
    ASSERT_EQ(image.size(), QSize(int(width), int(height)));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(image.pixel(int(x), int(y)), 0xFF000000u | frame[y * width + x])
                << x << "," << y;
}

TEST_F(FrameStoreTest, FailedTransferGivesTheHeaderAloneAndStillAdvances)
{
    store.storeFrame(frameCount, 640, 480, nullptr);
    EXPECT_EQ(frameCount, 1u);
    const QByteArray file = fileBytes("Frame0.bmp");
    ASSERT_EQ(file.size(), 54);
    EXPECT_EQ(file.left(6), QByteArray("BM\x36\0\0\0", 6));      // file size 54
    EXPECT_EQ(file.mid(18, 8), QByteArray(8, '\0'));              // 0 x 0
    EXPECT_EQ(file.mid(34, 4), QByteArray(4, '\0'));              // no image bytes
}

TEST_F(FrameStoreTest, UnwritableDirectoryIsLoggedOnceAndRecoveryOnce)
{
    LogCapture log;
    uint32_t pixel = 0x123456;

    // A working directory that has been removed takes no new files, whoever we are.
    QTemporaryDir gone;
    ASSERT_TRUE(QDir::setCurrent(gone.path()));
    ASSERT_TRUE(gone.remove());
    for (int i = 0; i < 3; ++i)
        store.storeFrame(frameCount, 1, 1, &pixel);
    EXPECT_EQ(frameCount, 3u);
    auto lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Error);
    EXPECT_NE(lines[0].text.find("Frame0.bmp: No such file or directory."), std::string::npos)
        << lines[0].text;

    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    store.storeFrame(frameCount, 1, 1, &pixel);
    store.storeFrame(frameCount, 1, 1, &pixel);
    EXPECT_TRUE(QFile::exists("Frame3.bmp"));
    EXPECT_TRUE(QFile::exists("Frame4.bmp"));
    lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Info);
    EXPECT_NE(lines[0].text.find("Frame3.bmp; frames not stored: 3."), std::string::npos)
        << lines[0].text;

    // A later failure starts a new run and is reported again.
    ASSERT_TRUE(QDir().mkdir("Frame5.bmp"));
    store.storeFrame(frameCount, 1, 1, &pixel);
    lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Error);
    EXPECT_NE(lines[0].text.find("Frame5.bmp: the name is taken by a directory."), std::string::npos)
        << lines[0].text;
}

// A name taken by anything but a regular file is refused with one error line
// naming it; nothing is written through it and nothing blocks.
TEST_F(FrameStoreTest, NameTakenByALinkOrSpecialFileIsRefused)
{
    LogCapture log;
    uint32_t pixel = 0x123456;
    const QByteArray target = "target.txt";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    struct Case {
        const char *what;
        std::function<bool(const char *)> plant;
        const char *taken;
    };
    const Case cases[] = {
        {"link to a file", [&](const char *name) { return ::symlink(target.constData(), name) == 0; },
         "a symbolic link"},
        {"dangling link", [](const char *name) { return ::symlink("nowhere.bmp", name) == 0; }, "a symbolic link"},
        {"link to /dev/zero", [](const char *name) { return ::symlink("/dev/zero", name) == 0; }, "a symbolic link"},
        {"FIFO", [](const char *name) { return ::mkfifo(name, 0600) == 0; }, "a special file"},
        {"socket", [](const char *name) { return plantSocket(name); }, "a special file"},
        {"directory", [](const char *name) { return ::mkdir(name, 0700) == 0; }, "a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "Frame" + std::to_string(frameCount) + ".bmp";
        ASSERT_TRUE(c.plant(name.c_str()));
        store.storeFrame(frameCount, 1, 1, &pixel);
        const auto lines = log.take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Error);
        EXPECT_NE(lines[0].text.find(name + ": the name is taken by " + c.taken + "."), std::string::npos)
            << lines[0].text;
        // A run of failures is one line: a file in between ends the run.
        store.storeFrame(frameCount, 1, 1, &pixel);
        log.take();
    }
    EXPECT_EQ(fileBytes(target), QByteArray("keep me"));
    EXPECT_EQ(QDir().entryList({".*.tmp"}, QDir::Files | QDir::Hidden), QStringList()) << "no file left behind";
}

TEST_F(FrameStoreTest, FullDiskLeavesTheEarlierFileWholeAndNoPartialFile)
{
    SmallFileSystem disk(64 * 1024);
    SKIP_UNLESS_MOUNTED(disk);
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(disk.path())));
    LogCapture log;
    uint32_t pixel = 0xABCDEF;
    store.storeFrame(frameCount, 1, 1, &pixel);
    const QByteArray earlier = fileBytes("Frame0.bmp");
    ASSERT_EQ(earlier.size(), 58);

    // Larger than the whole file system: the write itself fails.
    const std::vector<uint32_t> large(200 * 200, 0x00FF00);
    frameCount = 0;
    store.storeFrame(frameCount, 200, 200, large.data());
    EXPECT_EQ(frameCount, 1u) << "the number still advances";
    EXPECT_EQ(fileBytes("Frame0.bmp"), earlier);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"Frame0.bmp"});
    const auto lines = log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("Frame0.bmp: No space left on device."), std::string::npos) << lines[0].text;

    // With the disk full to the last byte even a small frame fails alike.
    disk.fill("filler");
    store.storeFrame(frameCount, 1, 1, &pixel);
    EXPECT_FALSE(QFile::exists("Frame1.bmp"));
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"filler", "Frame0.bmp"}));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
}

TEST(Raster2D_8BitRGBAext, RowsLieOverTheBufferWhichOutlivesTheRaster)
{
    // An owned vector: freeing its memory from the raster would be caught
    // as a double free by the sanitizer build.
    std::vector<uint32_t> buffer(5 * 4, 0x11223344);
    {
        Raster2D_8BitRGBAext raster(5, 4, buffer.data());
        ASSERT_EQ(raster.width(), 5u);
        ASSERT_EQ(raster.height(), 4u);
        for (uint32_t y = 0; y < 4; ++y)
            EXPECT_EQ(raster.row(y), buffer.data() + y * 5);
    }
    EXPECT_EQ(buffer[19], 0x11223344u);
}

TEST(Raster2D_8BitRGBAext, NullPixelsMakeAnEmptyRaster)
{
    const Raster2D_8BitRGBAext raster(640, 480, nullptr);
    EXPECT_EQ(raster.width(), 0u);
    EXPECT_EQ(raster.height(), 0u);
}

} // namespace
