// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's interrupt line as the threads in HudaqWaitForIrq see it: each
// waiter is answered 1 by the first interrupt raised after it began, 0 at its
// deadline, -1 when the card is closed; the raises are counted, so that the
// card can tell a thread of those it did not wait for. Waking the threads is
// the caller's part. Not thread-safe; the card model serialises the calls.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hudaqsim {

struct IrqWaiter {
    uint64_t deadline;  // model time
    int result = Pending;

    static constexpr int Pending = -100;
};

class IrqLine {
public:
    void add(IrqWaiter *waiter) { waiters_.push_back(waiter); }
    void remove(IrqWaiter *waiter);

    void raise()
    {
        ++raised_;
        answer(1, UINT64_MAX);
    }
    // Interrupts raised since the card opened.
    uint64_t raised() const { return raised_; }
    // Answers only the longest-waiting pending waiter (a faulty card's).
    void raiseFirst();
    void expire(uint64_t now) { answer(0, now); }
    void close() { answer(-1, UINT64_MAX); }
    // Video has stopped: no interrupt will come, and every waiter returns
    // at once as at its deadline, as a driver ends its waits when the card
    // stops acquiring.
    void videoStopped() { answer(0, UINT64_MAX); }

    size_t pending() const;
    uint64_t earliestDeadline() const;  // UINT64_MAX when none is pending

private:
    // Answers every pending waiter whose deadline is at most until.
    void answer(int result, uint64_t until);

    std::vector<IrqWaiter *> waiters_;
    uint64_t raised_ = 0;
};

}  // namespace hudaqsim
