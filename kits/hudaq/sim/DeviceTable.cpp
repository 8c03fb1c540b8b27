// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceTable.h"

#include <map>
#include <mutex>

namespace hudaqsim {

namespace {

// Hands out handles for shared cards and looks them up in one process-wide table, each access
// under its mutex. Callers get their own reference, so a card taken out lives until its last
// holder lets go.
struct Table {
    std::mutex mutex;
    std::map<HUDAQHANDLE, CardPtr> cards;
    HUDAQHANDLE last = 0;
    bool closedBefore = false;
};

Table &table()
{
    static Table t;
    return t;
}

}  // namespace

HUDAQHANDLE addCard(CardPtr card)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    // Counting goes on from the last handle given, so a closed handle does not come back at once.
    do
        ++t.last;
    while (t.last == 0 || t.cards.count(t.last));
    t.cards.emplace(t.last, std::move(card));
    return t.last;
}

CardPtr findCard(HUDAQHANDLE handle)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.cards.find(handle);
    return it == t.cards.end() ? nullptr : it->second;
}

CardPtr removeCard(HUDAQHANDLE handle)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.cards.find(handle);
    if (it == t.cards.end())
        return nullptr;
    // Moved out before the erase, so that dropping the entry cannot run the card's destructor
    // under the table's lock.
    CardPtr card = std::move(it->second);
    t.cards.erase(it);
    t.closedBefore = true;
    return card;
}

bool cardClosedBefore()
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    return t.closedBefore;
}

bool anyCardHasFault(uint32_t faults)
{
    Table &t = table();
    std::lock_guard lock(t.mutex);
    for (const auto &[handle, card] : t.cards)
        if (card->faults() & faults)
            return true;
    return false;
}

}  // namespace hudaqsim
