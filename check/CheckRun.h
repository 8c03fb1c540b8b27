// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the card as quorvel-check makes it: outputs prepared, video
// started, a frame fetched on every channel-1 interrupt until the run ends
// (its time, its frame count, or a stop signal), video stopped, card
// closed, results written. Returns the exit code.

#include "CheckOptions.h"

#include <functional>
#include <iosfwd>

namespace check {

// Call with a StopSignals in place; once it returns, the run is settled
// (stop signals are ignored). outputsReady runs once every output has been
// made ready, before the card is touched: a run refused before it writes
// nothing (main starts the log there). Outputs that cannot be made ready
// are exit 2, said on err.
int runCheck(const CheckOptions &options, std::ostream &out, std::ostream &err,
             const std::function<void()> &outputsReady = {});

}  // namespace check
