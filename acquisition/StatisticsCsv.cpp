// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsCsv.h"

#include "RunReport.h"

#include <vector>
#include <cstdint>
#include <functional>

namespace {

// Name and getter sit in one entry, so the header and the rows, which walk the same list, agree in
// number and order of columns.
struct Column {
    const char *name;
    std::function<std::string(const StatisticsSnapshot &)> value;
};

// Wraps a getter of a number as a column that prints it with std::to_string; get is copied into
// the stored function, so it outlives this call.
template <typename Get>
Column count(const char *name, Get get)
{
    return {name, [get](const StatisticsSnapshot &s) { return std::to_string(get(s)); }};
}

std::vector<Column> makeColumns()
{
    std::vector<Column> all = {
        {"time_s", [](const StatisticsSnapshot &s) { return seconds(s.elapsedNs); }},
        count("ch1_interrupts", [](const StatisticsSnapshot &s) { return s.channels[0].interrupts; }),
        count("ch2_interrupts", [](const StatisticsSnapshot &s) { return s.channels[1].interrupts; }),
        count("ch1_late", [](const StatisticsSnapshot &s) { return s.channels[0].late; }),
        count("ch2_late", [](const StatisticsSnapshot &s) { return s.channels[1].late; }),
        count("ch1_lost", [](const StatisticsSnapshot &s) { return s.channels[0].lost(); }),
        count("ch2_lost", [](const StatisticsSnapshot &s) { return s.channels[1].lost(); }),
    };
    // One column per CounterTable row, in table order, so a change to the table changes the CSV's
    // columns too. The counter is captured by value, so the getter does not refer to row.
    for (const CounterRow &row : CounterTable)
        all.push_back(count(row.key, [counter = row.counter](const StatisticsSnapshot &s) { return s.count(counter); }));
    all.push_back({"transfer_p50_ms", [](const StatisticsSnapshot &s) { return milliseconds(s.transfer.median); }});
    all.push_back({"transfer_p99_ms", [](const StatisticsSnapshot &s) { return milliseconds(s.transfer.p99); }});
    return all;
}

const std::vector<Column> &columns()
{
    // Built once, on the first call, even when several threads ask at the same time; later calls
    // share the same list.
    static const std::vector<Column> all = makeColumns();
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
    // A flag instead of the header's test for an empty line: if the first value came out empty,
    // that test would drop the comma after it.
    bool first = true;
    for (const Column &c : columns()) {
        line.append(first ? "" : ",").append(c.value(snapshot));
        first = false;
    }
    return line + '\n';
}
