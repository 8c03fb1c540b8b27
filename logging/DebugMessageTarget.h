// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Log target for the debugger output; it outputs lines of its own level only.

#include "MessageTarget.h"

class DebugMessageTarget : public MessageTarget {
public:
    explicit constexpr DebugMessageTarget(int32_t level) noexcept : MessageTarget(level) {}
    ~DebugMessageTarget() override;

    void outputMessage(int level, const char *line) override;
};

// Exists from the moment the process is loaded (constant-initialised) until
// after every other log object is gone; never attached.
extern DebugMessageTarget debugTarget;
