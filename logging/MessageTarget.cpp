// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageTarget.h"

#include "LogTargets.h"

MessageTarget::~MessageTarget()
{
    // Backstop for a subclass that did not retire itself.
    retire();
}

void MessageTarget::retire() noexcept
{
    retireMessageTarget(this);
}
