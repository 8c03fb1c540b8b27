// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplaySource.h"

#include "SimClock.h"
#include "hudaq_sim_control.h"

#include <algorithm>
#include <initializer_list>

namespace hudaqsim {

namespace {

// Results of polls that fetched no pixels, and the fault that makes a poll
// end so.
struct ResultFault {
    std::string_view result;
    uint32_t fault;
};
// Read both ways: faults() looks a recorded result up to find its fault, and replayedFaults()
// joins the whole fault column into one mask.
constexpr ResultFault ResultFaults[] = {
    {"time_out", HUDAQ_SIM_FAULT_DMAHANG},
    {"no_dma_information", HUDAQ_SIM_FAULT_DMAINFO},
    {"no_resources", HUDAQ_SIM_FAULT_NORESOURCES},
};


std::string_view keyOf(std::string_view item)
{
    // An item without '=' is its own key, since substr up to npos takes all of it. The blanks go
    // so that " fault = x" is still recognised as "fault".
    std::string_view key = item.substr(0, item.find('='));
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t'))
        key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.remove_suffix(1);
    return key;
}

// The items of text whose key is not among the left-out ones.
std::string keptItems(std::string_view text, std::initializer_list<std::string_view> leftOut)
{
    std::string kept;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The last item has no comma after it. It needs its own case because npos + 1 wraps to 0,
        // which would hand out the same text for ever.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (std::find(leftOut.begin(), leftOut.end(), keyOf(item)) != leftOut.end())
            continue;
        if (!kept.empty())
            kept += ',';
        kept += item;
    }
    return kept;
}

}  // namespace

uint32_t replayedFaults()
{
    uint32_t faults = 0;
    for (const ResultFault &r : ResultFaults)
        faults |= r.fault;
    return faults;
}

std::string replayConfigText(std::string_view recorded, std::string_view given)
{
    const std::string before = keptItems(recorded, {"fault", "clock", ReplayKey});
    const std::string after = keptItems(given, {ReplayKey});
    // The given items come last because the parser lets a later item override an earlier one.
    // Recorded "width=800,fault=dmahang" with given "replay=x,width=640" becomes
    // "width=800,width=640", which sets 640.
    return before.empty() ? after : after.empty() ? before : before + ',' + after;
}

std::unique_ptr<ReplaySource> ReplaySource::open(const std::string &folder, std::string *error)
{
    auto source = std::make_unique<ReplaySource>();
    if (!source->reader_.open(folder)) {
        *error = "HUDAQ_SIM: replay: " + source->reader_.problem();
        return nullptr;
    }
    const auto &rows = source->reader_.rows();
    if (rows.empty()) {
        *error = "HUDAQ_SIM: replay: \"" + folder + "\" holds no frames";
        return nullptr;
    }
    // The first frame one recorded interval after the start.
    int64_t lead = rows.front().hostIntervalNs;
    // A negative interval is not usable as a lead, so the gap between the first two rows stands in
    // for it, or 1 ms when there is only one row.
    if (lead < 0)
        lead = rows.size() > 1 ? rows[1].hostNs - rows[0].hostNs : int64_t(NsPerMs);
    // At least 1 ns, so that no frame is due at the very start of video.
    lead = std::max<int64_t>(lead, 1);
    uint64_t previous = 0;
    uint64_t largest = 0;
    for (const recording::RecordedRow &row : rows) {
        const uint64_t due = uint64_t(lead + std::max<int64_t>(0, row.hostNs - rows.front().hostNs));
        // Due times never decrease, even where the recorded host times do. With a lead of 10 and
        // host times 100, 130 and 120, the frames are due at 10, 40 and 40.
        previous = std::max(previous, due);
        source->due_.push_back(previous);
        largest = std::max(largest, row.words());
    }
    // Sized once for the largest frame, because pixels() passes the reader only a pointer and no
    // length.
    source->pixels_.resize(largest);
    return source;
}

std::string ReplaySource::recordedConfig() const
{
    return recording::manifestValue(reader_.manifest(), "hudaq_sim").value_or("");
}

uint32_t ReplaySource::faults(std::size_t k) const
{
    for (const ResultFault &r : ResultFaults)
        if (row(k).result == r.result)
            return r.fault;
    // Any result outside the table is delivered without a fault.
    return 0;
}

const uint32_t *ReplaySource::pixels(std::size_t k)
{
    // A negative offset marks a row without pixels, so the reader is not asked for it.
    if (row(k).pixelsOffset < 0 || !reader_.pixels(row(k), pixels_.data()))
        return nullptr;
    return pixels_.data();
}

}  // namespace hudaqsim
