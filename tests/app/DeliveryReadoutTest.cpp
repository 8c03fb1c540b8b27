// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's parts on the simulated card: the card's rate beside the
// frames fetched and shown, the frame's size, all of it kept after Stop
// Video and under a short message; at the window's minimum width every part
// elided in its own room; and the statistics table's produced, fetched and
// shown frames.

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "ElidedLabel.h"
#include "StatisticsWindow.h"
#include "VideoWindow.h"

namespace {

class DeliveryWindow : public VideoWindow {
protected:
    void SetUp() override
    {
        VideoWindow::SetUp();
        makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NO_FATAL_FAILURE(start());
    }

    // fetched frames, each fetched by a tick; the label paints only the
    // last of each group of together.
    void fetch(int frames, int together)
    {
        for (int i = 1; i <= frames; ++i) {
            ASSERT_NO_FATAL_FAILURE(frame());
            tick();
            if (i % together == 0)
                QApplication::processEvents();
        }
    }

    QString delivery() const { return statusText("Lbl_Delivery"); }

    // The statistics table's value of the row named name.
    QString tableValue(const QString &name)
    {
        action("Mnu_FrameStatistics")->trigger();
        auto *statistics = window->findChild<StatisticsWindow *>();
        EXPECT_NE(statistics, nullptr);
        if (!statistics)
            return {};
        QMetaObject::invokeMethod(statistics, "refresh", Qt::DirectConnection);
        const QTableWidget *table = statistics->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == name)
                return table->item(row, 1)->text();
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
};

TEST_F(DeliveryWindow, TheCardsRateStandsBesideTheFramesFetchedAndShownAndStaysAfterStop)
{
    // 5 frames each shown, 6 fetched of which every third is shown, and 2
    // the poll never saw: the card made 13. The start-up picture, shown
    // before, is none of them.
    ASSERT_NO_FATAL_FAILURE(fetch(5, 1));
    ASSERT_NO_FATAL_FAILURE(fetch(6, 3));
    ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_NO_FATAL_FAILURE(frame());
    invoke("slotStatusBar");
    const QString counts = statusCounts();
    EXPECT_TRUE(counts.startsWith(QStringLiteral("Channel 1: 13 13[fps]"))) << counts.toStdString();
    EXPECT_EQ(delivery().toStdString(), "Card 13 fps, fetched 11/s, shown 7/s, 320 \u00d7 200");
    EXPECT_EQ(tableValue(QStringLiteral("Frames produced by the card (channel 1)")).toStdString(), "13");
    EXPECT_EQ(tableValue(QStringLiteral("Frames fetched by the window")).toStdString(), "11");
    EXPECT_EQ(tableValue(QStringLiteral("Frames shown by the window")).toStdString(), "7");

    // The next second: rates of that second only.
    ASSERT_NO_FATAL_FAILURE(fetch(4, 2));
    invoke("slotStatusBar");
    EXPECT_EQ(delivery().toStdString(), "Card 4 fps, fetched 4/s, shown 2/s, 320 \u00d7 200");

    // Stopped, with a menu's status tip and a short message come and gone.
    action("Mnu_StopVideo")->trigger();
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(window.get(), &tip);
    window->statusBar()->showMessage(QStringLiteral("A short message"));
    EXPECT_FALSE(window->statusBar()->findChild<QLabel *>(QStringLiteral("Lbl_FrameCounts"))->isVisible());
    window->statusBar()->clearMessage();
    EXPECT_TRUE(window->statusBar()->findChild<QLabel *>(QStringLiteral("Lbl_FrameCounts"))->isVisible());
    EXPECT_EQ(statusCounts().toStdString(), "Channel 1: 17 4[fps]; Channel 2: 14 4[fps]");
    EXPECT_EQ(delivery().toStdString(), "Card 4 fps, fetched 4/s, shown 2/s, 320 \u00d7 200");
}

TEST_F(DeliveryWindow, AtTheMinimumWidthEveryPartIsElidedInItsOwnRoom)
{
    window->resize(window->minimumSize());
    ASSERT_NO_FATAL_FAILURE(fetch(3, 1));
    invoke("slotStatusBar");
    // The longest read-out there is: a stamped frame's pixel.
    QTest::mouseMove(label(), label()->rect().center());
    QApplication::processEvents();
    QStatusBar *bar = window->statusBar();
    ASSERT_EQ(bar->width(), window->minimumWidth());
    QList<QRect> parts;
    int elided = 0;
    for (const char *name : {"Lbl_FrameCounts", "Lbl_Delivery", "Lbl_PixelReadout", "Lbl_Scale"}) {
        auto *part = bar->findChild<ElidedLabel *>(QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        ASSERT_TRUE(part->isVisible()) << name;
        EXPECT_FALSE(part->text().isEmpty()) << name;
        EXPECT_TRUE(bar->rect().contains(part->geometry())) << name;
        EXPECT_GE(part->width(), part->minimumSizeHint().width()) << name;
        elided += part->width() < part->sizeHint().width();
        for (const QRect &other : parts)
            EXPECT_FALSE(part->geometry().intersects(other)) << name;
        parts.push_back(part->geometry());
    }
    // Too narrow for all of it, which is then cut rather than overlapped;
    // the channels' counts and the scale are cut last, and are not here.
    EXPECT_GT(elided, 0);
    for (const char *name : {"Lbl_FrameCounts", "Lbl_Scale"}) {
        const auto *part = bar->findChild<ElidedLabel *>(QLatin1String(name));
        EXPECT_GE(part->width(), part->sizeHint().width()) << name;
    }
}

}  // namespace
