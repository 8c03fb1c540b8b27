// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every register access of the program, in order and from any thread, named
// as in the register map ("W IRQ_ACK=3", "R IRQ_STATUS=1"), together with
// events a test adds at the moment they happen (a signal emitted). Reads
// whose value the program discards are logged without it.

#include "RegisterAccess.h"
#include "hudaq.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class AccessLog : public RegisterObserver {
public:
    // Observes the accesses to card's regions from now until destruction.
    explicit AccessLog(const DeviceResources &card);
    ~AccessLog() override;
    AccessLog(const AccessLog &) = delete;
    AccessLog &operator=(const AccessLog &) = delete;

    void registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset,
                          uint32_t value) override;
    void add(const std::string &event);
    std::vector<std::string> take();

    // Called on the accessing thread with each logged access, outside the
    // log's lock: a test acts on the card at a given point of a sequence.
    std::function<void(const std::string &access)> onAccess;

private:
    const DeviceResources &card_;
    std::mutex mutex_;
    std::vector<std::string> entries_;
};
