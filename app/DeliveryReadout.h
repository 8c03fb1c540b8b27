// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's read-out of a run: both channels' frame counts and rates
// on its left, and at its right, beside the pixel read-out, what became of
// channel 1's frames in the last second: the card's rate, the frames
// fetched and the frames shown, and the frame's size. The window polls
// (every 33 ms), so a card faster than that shows fewer frames than it
// makes, and this says so. Each part is cut with an ellipsis where the
// window is too narrow, never run over another; both stay as last shown
// when video stops. A short message of the status bar covers the counts
// while it lasts.

#include <QSize>
#include <QString>

#include <cstdint>

class ElidedLabel;
class QStatusBar;

class DeliveryReadout {
public:
    // The window's totals since it started: frames fetched and shown.
    struct Totals {
        uint64_t fetched = 0;
        uint64_t shown = 0;
    };

    // The counts go first in the bar, the delivery part first among its
    // permanent parts.
    void addTo(QStatusBar *bar);
    // A run begins: the next second's rates count from totals.
    void beginRun(Totals totals) { last_ = totals; }
    // One second's update: counts is the channels' text, cardFrames the
    // channel 1 frames since the last update.
    void show(const QString &counts, uint32_t cardFrames, Totals totals, QSize frameSize);

private:
    ElidedLabel *counts_ = nullptr;
    ElidedLabel *delivery_ = nullptr;
    Totals last_;
};

// "Card 60 fps, fetched 30/s, shown 30/s, 1920 × 1080", translated.
QString deliveryText(uint32_t cardFrames, uint64_t fetched, uint64_t shown, QSize frameSize);
