// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics table's rows of what became of the card's frames, beside
// the counters: produced by the card (channel 1's interrupts), fetched by
// the window's poll and shown on screen. Figures only: the verdict is the
// table's own.

#include <QList>

#include <cstdint>
#include <optional>

#include "StatisticsTable.h"

// shown: the frames the window showed in the run, where known.
QList<TableRow> deliveryRows(const StatisticsSnapshot &snapshot, std::optional<uint64_t> shown);
