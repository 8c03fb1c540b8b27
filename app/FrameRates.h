// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar's read-out of both channels: the frame-ready counts and the
// interrupts since the previous update (one second earlier while the status
// timer runs), differences taken modulo 2^32.

#include <QString>

#include <cstdint>

QString frameRateText(uint32_t frame0Count, uint32_t lastFrame0Count, uint32_t frame1Count,
                      uint32_t lastFrame1Count);
