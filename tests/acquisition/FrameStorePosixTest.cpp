// SPDX-License-Identifier: GPL-3.0-or-later
// The log lines of a run of frame files that cannot be written, where
// POSIX's file system fails them: a working directory removed under the
// store, links and special files under a frame's name, a full disk.

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FrameStoreFixture.h"
#include "LogCapture.h"
#include "SmallFileSystem.h"
#include "SpecialFiles.h"

namespace {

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

} // namespace
