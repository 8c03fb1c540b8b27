// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckVerdict.h"

#include "ExitCodes.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace check {

namespace {

// Judges a run's counters against the limits the options set. checkVerdict tests the frames
// fetched, the late intervals, the other failures and each channel's rate in that order and adds
// one reason for each test that fails; only an empty list gives a pass. Late kinds are told apart
// here so that frameFailures leaves them out and they count against their own limit alone.
bool isLateKind(FailureKind kind)
{
    return kind == FailureKind::LateChannel1 || kind == FailureKind::LateChannel2;
}

template <typename... Args>
std::string format(const char *text, Args... args)
{
    // A longer text is cut to 255 characters, as snprintf stays within the buffer and terminates
    // it.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, text, args...);
    return buffer;
}

}  // namespace

uint64_t lateIntervals(const StatisticsSnapshot &snapshot)
{
    return snapshot.channels[0].late + snapshot.channels[1].late;
}

uint64_t frameFailures(const StatisticsSnapshot &snapshot)
{
    uint64_t failures = 0;
    for (int kind = 0; kind < FailureKindCount; ++kind)
        if (!isLateKind(FailureKind(kind)))
            failures += snapshot.failures[size_t(kind)].count;
    return failures;
}

uint64_t notFetchedInTime(const StatisticsSnapshot &snapshot)
{
    const uint64_t lost = snapshot.channels[0].lostByIdentifiers.value_or(0);
    // The counters are unsigned: 5 gaps with 2 lost give 3, while 2 gaps with 5 lost give 0
    // instead of wrapping around.
    return snapshot.identifierGaps > lost ? snapshot.identifierGaps - lost : 0;
}

bool rateWithinTolerance(double measured, double expected)
{
    return std::fabs(measured - expected) <= RateTolerance * expected;
}

std::optional<double> expectedRate(const CheckOptions &options, int channel)
{
    return channel == 0 ? options.rate1 : options.rate2;
}

CheckVerdict checkVerdict(const StatisticsSnapshot &snapshot, const CheckOptions &options)
{
    CheckVerdict verdict;
    if (snapshot.fetched == 0)
        verdict.reasons.push_back("no frame fetched");
    const uint64_t late = lateIntervals(snapshot);
    // The limit itself still passes: with a limit of 3, a count of 3 is accepted and 4 fails.
    if (late > options.maxLate)
        verdict.reasons.push_back(format("late intervals %" PRIu64 ", more than --max-late %" PRIu64, late,
                                         options.maxLate));
    const uint64_t failures = frameFailures(snapshot);
    if (failures > options.maxFailures)
        verdict.reasons.push_back(format("failures %" PRIu64 ", more than --max-failures %" PRIu64,
                                         failures, options.maxFailures));
    for (int channel = 0; channel < 2; ++channel) {
        const std::optional<double> expected = expectedRate(options, channel);
        const double measured = snapshot.channels[size_t(channel)].fps;
        // A channel without an expected rate is not judged.
        if (expected && !rateWithinTolerance(measured, *expected))
            verdict.reasons.push_back(format("channel %d rate %.2f fps, expected %g fps within %g %%",
                                             channel + 1, measured, *expected, RateTolerance * 100));
    }
    verdict.exitCode = verdict.reasons.empty() ? ExitPass : ExitFail;
    return verdict;
}

}  // namespace check
