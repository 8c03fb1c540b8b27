// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugMessageTarget.h"

#include "DebuggerOutput.h"

// Passes on lines whose level equals its own; the destructor calls retire() while outputMessage()
// is still this class's override.
DebugMessageTarget::~DebugMessageTarget()
{
    retire();
}

void DebugMessageTarget::outputMessage(int level, const char *line)
{
    if (level == this->level.load(std::memory_order_relaxed))
        outputDebugString(line);
}
