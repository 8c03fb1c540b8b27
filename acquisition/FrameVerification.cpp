// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameVerification.h"

// Sorts a frame by its stamp: the state of the stamp decides first, and its fields are compared
// only when it is intact.
FrameCheck frameCheck(stamp::StampCheck check, const stamp::StampFields &fields, uint32_t frameId)
{
    switch (check) {
    case stamp::StampCheck::Missing:
        return FrameCheck::NotStamped;
    case stamp::StampCheck::WrongSize:
    case stamp::StampCheck::Corrupt:
        return FrameCheck::Torn;
    case stamp::StampCheck::Ok:
        break;
    }
    // The channel goes first, so a frame wrong in both channel and identifier is reported as
    // WrongChannel.
    if (fields.channel != FetchedChannel)
        return FrameCheck::WrongChannel;
    if (fields.frameId != frameId)
        return FrameCheck::IdentifierMismatch;
    return FrameCheck::Verified;
}

VerifiedFrame verifyFrame(const uint32_t *pixels, uint32_t width, uint32_t height, uint32_t frameId)
{
    stamp::StampFields fields;
    const stamp::StampCheck check = stamp::readStamp(pixels, width, height, &fields);
    return {frameCheck(check, fields, frameId), fields};
}
