// SPDX-License-Identifier: GPL-3.0-or-later
// Frame polling and the status bar of the main window on the simulated
// card: live pictures in the label, counts and rates of both channels.

#include <QAction>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "VideoWindow.h"
#include "logging/LogMessage.h"

namespace {

TEST_F(VideoWindow, EachNewFrameReachesTheLabelWithTheCardsPixels)
{
    makeWindow();
    ASSERT_EQ(shown().size(), QSize(512, 400));
    ASSERT_NO_FATAL_FAILURE(start());
    for (uint32_t id = 1; id <= 3; ++id) {
        ASSERT_NO_FATAL_FAILURE(frame());
        tick();
        EXPECT_EQ(shown(), cardPicture(id)) << "frame " << id;
        EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));
    }
}

TEST_F(VideoWindow, LabelChangesOnlyWhileTheFrameTimerRunsAndTheTransferSucceeds)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    const QImage first = cardPicture(1);
    ASSERT_EQ(shown(), first);

    // Polling halted: a poll still fetches, the label stays.
    invoke("slotConnectStage2");
    ASSERT_NO_FATAL_FAILURE(frame());
    lines();
    invoke("slotGetFrame");
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));
    EXPECT_EQ(shown(), first);

    // A transfer the card never completes leaves the label as it was.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_DMAHANG), 0);
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."}}));
    EXPECT_EQ(shown(), first);

    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    HudaqSimFrameInfo current{};
    ASSERT_EQ(hudaqSimCurrentFrame(h, &current), 0);
    EXPECT_EQ(shown(), cardPicture(current.frameId));
}

TEST_F(VideoWindow, StoringWritesEachFetchedFrameAndAdvancesTheNumberOnlyThen)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    action("Mnu_StoreBitmaps")->setChecked(true);
    const auto size = [&](const char *name) { return QFileInfo(directory.filePath(name)).size(); };

    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    tick();  // no new frame: nothing stored
    ASSERT_EQ(hudaqSimSetFaults(h, HUDAQ_SIM_FAULT_DMAHANG), 0);
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();  // the transfer fails: the header alone
    ASSERT_EQ(hudaqSimSetFaults(h, 0), 0);
    action("Mnu_StoreBitmaps")->setChecked(false);
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();

    EXPECT_EQ(lines(), (std::vector<CapturedLine>{{Debug, "Loading frame #0, 320x200."},
                                                  {Info, "No new frame ready 1."},
                                                  {Debug, "Loading frame #1, 320x200."},
                                                  {Debug, "Loading frame #2, 320x200."}}));
    EXPECT_EQ(size("Frame0.bmp"), 54 + 320 * 3 * 200);
    // The stored file holds the card's frame 1 itself, read back by an independent reader.
    EXPECT_EQ(QImage(directory.filePath("Frame0.bmp")).convertToFormat(QImage::Format_RGB32),
              cardPicture(1));
    EXPECT_EQ(size("Frame1.bmp"), 54);
    EXPECT_FALSE(QFileInfo::exists(directory.filePath("Frame2.bmp")));
    QDir::setCurrent(before);
}

// Frame0.bmp and Frame1.bmp taken by folders: the first failure is said in
// the status bar, beside its messages, until a frame is stored again.
TEST_F(VideoWindow, StoreFailureIsShownOnceInTheStatusBarUntilAFrameIsStored)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("Frame0.bmp")));
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("Frame1.bmp")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));
    makeWindow();
    const QLabel *notice = window->statusBar()->findChild<QLabel *>(QStringLiteral("Lbl_StoreFailure"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isHidden());
    ASSERT_NO_FATAL_FAILURE(start());
    action("Mnu_StoreBitmaps")->setChecked(true);

    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_FALSE(notice->isHidden());
    const QString first = notice->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Cannot store frame file Frame0.bmp: "))) << first.toStdString();
    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_EQ(notice->text(), first);
    EXPECT_FALSE(notice->isHidden());
    invoke("slotStatusBar");
    EXPECT_FALSE(notice->isHidden());

    ASSERT_NO_FATAL_FAILURE(frame());
    tick();
    EXPECT_TRUE(QFileInfo(directory.filePath(QStringLiteral("Frame2.bmp"))).isFile());
    EXPECT_TRUE(notice->isHidden());
    const std::vector<CapturedLine> logged = lines();
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const CapturedLine &l) { return l.level == Error; }), 1);
    QDir::setCurrent(before);
}

TEST_F(VideoWindow, StatusBarShowsBothChannelsCountsAndFramesSinceTheLastUpdate)
{
    makeWindow();
    ASSERT_NO_FATAL_FAILURE(start());
    // One second of the card: 30 frames of channel 1, 25 of channel 2.
    for (int i = 0; i < 30; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());
    invoke("slotStatusBar");
    EXPECT_EQ(statusCounts(), QStringLiteral("Channel 1: 30 30[fps]; Channel 2: 25 25[fps]"));

    for (int i = 0; i < 15; ++i)
        ASSERT_NO_FATAL_FAILURE(frame());
    invoke("slotStatusBar");
    EXPECT_EQ(statusCounts(), QStringLiteral("Channel 1: 45 15[fps]; Channel 2: 37 12[fps]"));

    invoke("slotStatusBar");
    EXPECT_EQ(statusCounts(), QStringLiteral("Channel 1: 45 0[fps]; Channel 2: 37 0[fps]"));
}

}  // namespace
