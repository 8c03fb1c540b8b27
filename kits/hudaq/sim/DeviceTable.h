// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open cards by handle, shared by the C entry points. A call holds its
// card for its whole duration, so a close on another thread never pulls the
// card from under it.

#include "CardModel.h"
#include "hudaq.h"

#include <memory>

namespace hudaqsim {

using CardPtr = std::shared_ptr<CardModel>;

// A new handle for the card, never 0.
HUDAQHANDLE addCard(CardPtr card);
// The card, or null for a handle that is not open.
CardPtr findCard(HUDAQHANDLE handle);
// Takes the card out of the table; null if it was not there.
CardPtr removeCard(HUDAQHANDLE handle);

// Whether a card was closed before in this process (the noreopen fault).
bool cardClosedBefore();
// Whether any open card has one of the faults (for calls on no card).
bool anyCardHasFault(uint32_t faults);

// Calls call(card) for an open handle, else gives failure; no exception gets
// past it, since the callers are C entry points.
template <typename R, typename F>
R withCard(HUDAQHANDLE handle, R failure, F &&call) noexcept
{
    try {
        const CardPtr card = findCard(handle);
        return card ? call(*card) : failure;
    } catch (...) {
        return failure;
    }
}

}  // namespace hudaqsim
