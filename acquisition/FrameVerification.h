// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fetched frame is, read from its stamp: verified, not stamped (a
// real card's frames), torn, of the wrong channel, or stamped with another
// identifier than the FRAME_ID the poll read.

#include "StatisticsSnapshot.h"
#include "kits/stamp/FrameStamp.h"

#include <cstdint>

// The channel whose frames the card's FRAME_ID names.
inline constexpr uint32_t FetchedChannel = 1;

// The result of a finished stamp check of the frame the poll read as frameId.
FrameCheck frameCheck(stamp::StampCheck check, const stamp::StampFields &fields, uint32_t frameId);

struct VerifiedFrame {
    FrameCheck check;
    stamp::StampFields fields;
};

// Reads the whole frame (width x height packed 32-bit pixels) once.
VerifiedFrame verifyFrame(const uint32_t *pixels, uint32_t width, uint32_t height, uint32_t frameId);
