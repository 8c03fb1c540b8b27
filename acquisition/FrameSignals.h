// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's Frame0ready and Frame1ready as the interrupt thread emits
// them: two callbacks, called only until they are cut off. Cutting them off
// waits for a call under way, so that afterwards the window they emit on can
// go while the thread, should it still run, calls nothing.

#include <functional>
#include <mutex>

class FrameSignals {
public:
    using Emitter = std::function<void()>;

    FrameSignals(Emitter frame0ready, Emitter frame1ready);
    FrameSignals(const FrameSignals &) = delete;
    FrameSignals &operator=(const FrameSignals &) = delete;

    void emitFrame0ready();
    void emitFrame1ready();

    // After this returns no callback runs or will run.
    void cutOff();

private:
    void emitLocked(const Emitter &emitter);

    std::mutex mutex_;
    Emitter frame0ready_;
    Emitter frame1ready_;
    bool cutOff_ = false;
};
