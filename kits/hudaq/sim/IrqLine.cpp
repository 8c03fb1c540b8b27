// SPDX-License-Identifier: GPL-3.0-or-later
#include "IrqLine.h"

#include <algorithm>

namespace hudaqsim {

// Holds borrowed pointers to the waiters in order of arrival and settles each by writing its
// result; one that is no longer Pending is passed over, so its first answer stands.
void IrqLine::remove(IrqWaiter *waiter)
{
    // The waiter must have been added before: erase needs the position of an element.
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), waiter));
}

void IrqLine::answer(int result, uint64_t until)
{
    // A deadline equal to until counts: expire(100) answers 100 but not 101.
    for (IrqWaiter *w : waiters_)
        if (w->result == IrqWaiter::Pending && w->deadline <= until)
            w->result = result;
}

void IrqLine::raiseFirst()
{
    for (IrqWaiter *w : waiters_)
        if (w->result == IrqWaiter::Pending) {
            w->result = 1;
            return;
        }
}

size_t IrqLine::pending() const
{
    return size_t(std::count_if(waiters_.begin(), waiters_.end(),
                                [](const IrqWaiter *w) { return w->result == IrqWaiter::Pending; }));
}

uint64_t IrqLine::earliestDeadline() const
{
    uint64_t earliest = UINT64_MAX;
    for (const IrqWaiter *w : waiters_)
        if (w->result == IrqWaiter::Pending)
            earliest = std::min(earliest, w->deadline);
    return earliest;
}

}  // namespace hudaqsim
