// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsCsv.h"

#include "RunReport.h"

#include <vector>
#include <cstdint>
#include <functional>

namespace {

struct Column {
    const char *name;
    std::function<std::string(const StatisticsSnapshot &)> value;
};

template <typename Get>
Column count(const char *name, Get get)
{
    return {name, [get](const StatisticsSnapshot &s) { return std::to_string(get(s)); }};
}

const std::vector<Column> &columns()
{
    static const std::vector<Column> all = {
        {"time_s", [](const StatisticsSnapshot &s) { return seconds(s.elapsedNs); }},
        count("ch1_interrupts", [](const StatisticsSnapshot &s) { return s.channels[0].interrupts; }),
        count("ch2_interrupts", [](const StatisticsSnapshot &s) { return s.channels[1].interrupts; }),
        count("ch1_late", [](const StatisticsSnapshot &s) { return s.channels[0].late; }),
        count("ch2_late", [](const StatisticsSnapshot &s) { return s.channels[1].late; }),
        count("ch1_lost", [](const StatisticsSnapshot &s) { return s.channels[0].lost(); }),
        count("ch2_lost", [](const StatisticsSnapshot &s) { return s.channels[1].lost(); }),
        count("fetched", [](const StatisticsSnapshot &s) { return s.fetched; }),
        count("verified", [](const StatisticsSnapshot &s) { return s.verified; }),
        count("not_stamped", [](const StatisticsSnapshot &s) { return s.notStamped; }),
        count("torn", [](const StatisticsSnapshot &s) { return s.torn; }),
        count("wrong_channel", [](const StatisticsSnapshot &s) { return s.wrongChannel; }),
        count("identifier_mismatch", [](const StatisticsSnapshot &s) { return s.identifierMismatches; }),
        count("identifier_gaps", [](const StatisticsSnapshot &s) { return s.identifierGaps; }),
        count("repeats", [](const StatisticsSnapshot &s) { return s.repeats; }),
        count("wrong_frames", [](const StatisticsSnapshot &s) { return s.wrongFrames; }),
        count("stuck_identifiers", [](const StatisticsSnapshot &s) { return s.stuck; }),
        count("size_changes", [](const StatisticsSnapshot &s) { return s.sizeChanges; }),
        count("no_dma_information", [](const StatisticsSnapshot &s) { return s.noDmaInfo; }),
        count("time_out", [](const StatisticsSnapshot &s) { return s.timeOuts; }),
        count("refused", [](const StatisticsSnapshot &s) { return s.refused; }),
        count("no_resources", [](const StatisticsSnapshot &s) { return s.noResources; }),
        count("stored", [](const StatisticsSnapshot &s) { return s.stored; }),
        count("store_failures", [](const StatisticsSnapshot &s) { return s.storeFailures; }),
        {"transfer_p50_ms", [](const StatisticsSnapshot &s) { return milliseconds(s.transfer.median); }},
        {"transfer_p99_ms", [](const StatisticsSnapshot &s) { return milliseconds(s.transfer.p99); }},
    };
    return all;
}

}  // namespace

std::string statisticsCsvHeader()
{
    std::string line;
    for (const Column &c : columns())
        line.append(line.empty() ? "" : ",").append(c.name);
    return line + '\n';
}

std::string statisticsCsvRow(const StatisticsSnapshot &snapshot)
{
    std::string line;
    bool first = true;
    for (const Column &c : columns()) {
        line.append(first ? "" : ",").append(c.value(snapshot));
        first = false;
    }
    return line + '\n';
}
