// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics as CSV, one row a second: the same columns for the
// window's "Save CSV…" and the check tool's --csv. Counts run from the
// start of the run; the transfer percentiles are the run's so far.

#include "StatisticsSnapshot.h"

#include <string>

// The header line, with its line feed.
std::string statisticsCsvHeader();
// The row of a snapshot, with its line feed; time is the snapshot's elapsed
// time in seconds.
std::string statisticsCsvRow(const StatisticsSnapshot &snapshot);
