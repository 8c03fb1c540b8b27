// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameSignals.h"

#include <utility>

// Runs each callback while holding the mutex that cutOff also takes; a callback must therefore not
// call back into this object, since the mutex is not recursive.
FrameSignals::FrameSignals(Emitter frame0ready, Emitter frame1ready)
    : frame0ready_(std::move(frame0ready)), frame1ready_(std::move(frame1ready))
{
}

void FrameSignals::emitFrame0ready() { emitLocked(frame0ready_); }

void FrameSignals::emitFrame1ready() { emitLocked(frame1ready_); }

void FrameSignals::emitLocked(const Emitter &emitter)
{
    const std::lock_guard lock(mutex_);
    if (!cutOff_ && emitter)
        emitter();
}

void FrameSignals::cutOff()
{
    const std::lock_guard lock(mutex_);
    cutOff_ = true;
}
