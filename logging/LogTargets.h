// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide list of message targets and the dispatch over it.

#include "LogMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MessageTarget;

// One slot of logTargets. Dispatch counts itself in `users` before it reads
// `target` and out after the call, so that retiring a target can wait until
// no call into it is under way; both are read and written with sequential
// consistency for that handshake. A slot per cache line keeps threads that
// dispatch at once from contending over neighbouring slots.
struct alignas(64) LogTargetSlot {
    std::atomic<MessageTarget *> target{nullptr};
    std::atomic<uint32_t> users{0};
};

extern LogTargetSlot logTargets[LogTargetSlots];

// Hands a line to every target in slot order whose level admits `level`.
void dispatchLogLine(int level, const char *line);

// Empties the slot that holds `target` and waits for calls into it to end.
void retireMessageTarget(const MessageTarget *target) noexcept;
