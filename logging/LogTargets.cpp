// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogTargets.h"

#include "MessageTarget.h"
#include "ProcessLock.h"

#include <algorithm>
#include <mutex>
#include <thread>

std::atomic<int32_t> logMaxLevel{0};
LogTargetSlot logTargets[LogTargetSlots];

namespace {
// Serialises the writers of the list (attaching and retiring); dispatch reads
// the slots without it.
constinit ProcessLock targetListLock;
}

bool attachMessageTarget(MessageTarget *target)
{
    if (target == nullptr)
        return false;
    std::lock_guard<ProcessLock> guard(targetListLock);
    LogTargetSlot *firstEmpty = nullptr;
    int32_t highest = 0;
    for (LogTargetSlot &slot : logTargets) {
        MessageTarget *present = slot.target.load();
        if (present == target)
            return true;
        if (present == nullptr) {
            if (firstEmpty == nullptr)
                firstEmpty = &slot;
        } else {
            highest = std::max(highest, present->level.load());
        }
    }
    logMaxLevel.store(highest);
    if (firstEmpty == nullptr)
        return false;
    firstEmpty->target.store(target);
    const int32_t level = target->level.load();
    if (level > logMaxLevel.load())
        logMaxLevel.store(level);
    return true;
}

void dispatchLogLine(int level, const char *line)
{
    for (LogTargetSlot &slot : logTargets) {
        // Empty slots are the common case; skip them without touching `users`.
        if (slot.target.load(std::memory_order_relaxed) == nullptr)
            continue;
        slot.users.fetch_add(1);
        MessageTarget *target = slot.target.load();
        if (target != nullptr && target->level.load(std::memory_order_relaxed) >= level)
            target->outputMessage(level, line);
        slot.users.fetch_sub(1);
    }
}

void retireMessageTarget(const MessageTarget *target) noexcept
{
    LogTargetSlot *retired = nullptr;
    {
        std::lock_guard<ProcessLock> guard(targetListLock);
        for (LogTargetSlot &slot : logTargets) {
            if (slot.target.load() == target) {
                slot.target.store(nullptr);
                retired = &slot;
                break;
            }
        }
    }
    if (retired == nullptr)
        return;
    // A call that read the slot before it was emptied is still counted here;
    // such calls are short (targets never block), so yielding is enough.
    while (retired->users.load() != 0)
        std::this_thread::yield();
}
