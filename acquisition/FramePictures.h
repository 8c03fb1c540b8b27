// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the engine puts a fetched frame for display: the window's pictures,
// behind an interface without Qt. A front end without a display has none.

#include "GrabberSequences.h"
#include "kits/stamp/FrameStamp.h"

#include <cstdint>

class FramePictures {
public:
    virtual ~FramePictures() = default;

    // Before the identifier is read: makes the picture a picture of the
    // frame's size (kept while the size stays). False when none can be made.
    virtual bool fit(FrameSize size) = 0;
    // Copies the fetched frame (rows of the fitted width, packed) into the
    // picture. reader, when given, copies each row and sums it in the same
    // pass (StampReader::copyRow), so that verifying reads the frame only
    // once. False when not every row reached the reader.
    virtual bool take(const uint32_t *pixels, stamp::StampReader *reader) = 0;
};
