// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessLog.h"

#include "GrabberRegisters.h"
#include "hudaq_sim_control.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Searches the simulator's register table linearly; an offset the table lacks, say 0x44 in region
// 1, comes out as "region1+0x44".
std::string registerName(int region, uint32_t offset)
{
    for (int i = 0; i < hudaqSimRegisterCount(); ++i) {
        HudaqSimRegisterInfo info{};
        if (hudaqSimRegisterInfo(i, &info) == 0 && info.region == region && info.offset == offset)
            return info.name;
    }
    char unknown[32];
    std::snprintf(unknown, sizeof unknown, "region%d+0x%X", region, offset);
    return unknown;
}

bool valueDiscarded(RegisterAccessKind kind, int region, uint32_t offset)
{
    return kind == RegisterAccessKind::Read && region == 1 && (offset == IRQ_STATUS_AUX || offset == DMA_STATUS);
}

}  // namespace

// Only a reference to card is kept, so card must outlive this log.
AccessLog::AccessLog(const DeviceResources &card) : card_(card) { setRegisterObserver(this); }

AccessLog::~AccessLog() { setRegisterObserver(nullptr); }

void AccessLog::registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset, uint32_t value)
{
    // Any pointer other than region0 counts as region 1; region1 itself is not compared.
    const int index = region == card_.region0 ? 0 : 1;
    std::string entry = (kind == RegisterAccessKind::Read ? "R " : "W ") + registerName(index, offset);
    if (!valueDiscarded(kind, index, offset)) {
        char text[16];
        // Hex without a prefix, so 16 is logged as "=10"; eight digits at most fit the buffer.
        std::snprintf(text, sizeof text, "=%X", value);
        entry += text;
    }
    add(entry);
    // The entry is already stored and add() has released the non-recursive mutex, so the callback
    // can call add() or take() without deadlock.
    if (onAccess)
        onAccess(entry);
}

void AccessLog::add(const std::string &event)
{
    const std::lock_guard lock(mutex_);
    entries_.push_back(event);
}

std::vector<std::string> AccessLog::take()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
}
