// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which call into the device library a thread is inside, so that a thread
// that does not come back can be named by the call it is stuck in. A thread
// opts in with watchLibraryCalls; the library's wrapper marks every call.

#include <atomic>
#include <cstdint>

enum class LibraryCall : uint8_t {
    None,
    OpenDevice,
    CloseDevice,
    GetDeviceResources,
    GetDMAinfo,
    WaitForIrq,
};

// The library's own name of the call ("HudaqWaitForIrq"); "none" for None.
const char *libraryCallName(LibraryCall call) noexcept;

// From now on the calling thread's library calls are marked in slot, which
// must outlive the thread (a thread left running co-owns it).
void watchLibraryCalls(std::atomic<LibraryCall> *slot) noexcept;

// Marks the calling thread as inside call until the scope ends.
class LibraryCallScope {
public:
    explicit LibraryCallScope(LibraryCall call) noexcept;
    ~LibraryCallScope();
    LibraryCallScope(const LibraryCallScope &) = delete;
    LibraryCallScope &operator=(const LibraryCallScope &) = delete;
};

// How an engine's stop ended: every thread came back, or one of them is
// still inside the device library's call named here and was left behind.
struct EngineEnd {
    bool allEnded = true;
    LibraryCall stuckCall = LibraryCall::None;  // None: left behind elsewhere
    bool deviceLibraryStuck() const { return !allEnded && stuckCall != LibraryCall::None; }
};
