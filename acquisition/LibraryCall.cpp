// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryCall.h"

namespace {

// Publishes, for each thread that registered a slot, the library call it is currently inside.
// watchLibraryCalls sets this per-thread pointer, and LibraryCallScope stores through it; on other
// threads the pointer stays null and the scopes do nothing.
thread_local std::atomic<LibraryCall> *watchedSlot = nullptr;

}  // namespace

const char *libraryCallName(LibraryCall call) noexcept
{
    switch (call) {
    case LibraryCall::None:
        break;
    case LibraryCall::OpenDevice:
        return "HudaqOpenDevice";
    case LibraryCall::CloseDevice:
        return "HudaqCloseDevice";
    case LibraryCall::GetDeviceResources:
        return "HudaqGetDeviceResources";
    case LibraryCall::GetDMAinfo:
        return "HudaqGetDMAinfo";
    case LibraryCall::WaitForIrq:
        return "HudaqWaitForIrq";
    }
    return "none";
}

void watchLibraryCalls(std::atomic<LibraryCall> *slot) noexcept { watchedSlot = slot; }

LibraryCallScope::LibraryCallScope(LibraryCall call) noexcept
{
    if (watchedSlot)
        watchedSlot->store(call, std::memory_order_release);
}

// Stores None, not the earlier value, so an outer scope's mark would be lost once a nested one
// ends.
LibraryCallScope::~LibraryCallScope()
{
    if (watchedSlot)
        watchedSlot->store(LibraryCall::None, std::memory_order_release);
}
