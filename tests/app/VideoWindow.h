// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window on the simulated card (manual clock) for tests of the
// video slots: slots invoked by name as the meta-object system does, frames
// made one at a time and handled by the window's interrupt thread, frame
// timer ticks delivered one at a time, and transfers timed on the card's
// clock, so that every run takes the same course however busy the machine.

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CardClock.h"
#include "InterruptThreadWait.h"
#include "LogCapture.h"
#include "Pelvar_TestGui.h"
#include "hudaq_sim_control.h"

class QAction;
class QLabel;
class QTimer;

// The picture's colours: every pixel without its fourth byte, which a card's
// word may carry but which is no colour.
QImage withoutFourthByte(const QImage &picture);

// 320 x 200 frames, channel 1 at 30 and channel 2 at 25 frames per second.
inline constexpr char VideoCard[] = "width=320,height=200,rate1=30,rate2=25";

class VideoWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The window, with the card that a start will open configured by config.
    void makeWindow(const std::string &config = VideoCard);
    // Configures the card that the next open finds.
    static void configureCard(const std::string &config);
    // slotStart with a card to find; afterwards the card's time moves only
    // when the test makes frames or the GUI thread waits in a transfer.
    void start();
    void invoke(const char *slot);

    QTimer *frameTimer() const;
    QTimer *statusTimer() const;
    QLabel *label() const;
    // The text of the status bar's part of that object name.
    QString statusText(const char *name) const;
    // The channels' counts and rates, as the status bar shows them.
    QString statusCounts() const { return statusText("Lbl_FrameCounts"); }
    QAction *action(const char *name) const;

    // Until the interrupt thread waits for the card: its passes are done.
    void awaitIrqWait() const { ::awaitIrqWait(h); }
    // One channel 1 frame (and channel 2's, when due by then), handled by the
    // interrupt thread.
    void frame() const;
    // One timeout of the frame timer, as the timer gives it.
    void tick() const;

    // The log lines since the last call, the self-check and the run's own
    // statistics lines left out.
    std::vector<CapturedLine> lines();
    HudaqSimRegisterStats stats(int region, uint32_t offset) const;
    // The label's picture, and the card's pixels of a frame it remembers,
    // both without the fourth byte of a pixel, which carries no colour.
    QImage shown() const;
    QImage cardPicture(uint32_t frameId) const;
    // The card's frame as it wrote it, fourth bytes included.
    QImage cardWords(uint32_t frameId) const;

    std::unique_ptr<Pelvar_TestGui> window;
    HUDAQHANDLE h = 0;
    std::optional<CardClock> clock;
};
