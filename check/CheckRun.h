// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the card as quorvel-check makes it: outputs prepared, video
// started, a frame fetched on every channel-1 interrupt until the run ends
// (its time, its frame count, or a stop signal), video stopped, card
// closed, results written. Returns the exit code.

#include "CheckOptions.h"

#include <iosfwd>

namespace check {

int runCheck(const CheckOptions &options, std::ostream &out, std::ostream &err);

}  // namespace check
