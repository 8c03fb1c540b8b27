// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of a log message: one filtered out by its level, and a typical
// formatted line sent to two attached targets that discard it, from one and
// from two threads. "allocs" counts heap allocations per message on the
// sending thread.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "LogMessage.h"
#include "MessageTarget.h"

namespace {
thread_local long allocations = 0;
}

void *operator new(std::size_t size)
{
    ++allocations;
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

class DiscardingTarget : public MessageTarget {
public:
    DiscardingTarget() : MessageTarget(Debug) {}
    ~DiscardingTarget() override { retire(); }
    void outputMessage(int, const char *line) override { benchmark::DoNotOptimize(line); }
};

// Two targets at level 6 attached as start-up attaches the log file and the
// Qt target, so logMaxLevel is 6; every benchmark thread calls this first.
void attachTwoTargets()
{
    static DiscardingTarget first, second;
    static const bool attached = attachMessageTarget(&first) && attachMessageTarget(&second);
    if (!attached)
        std::abort();
}

void reportAllocations(benchmark::State &state, long before)
{
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

void FilteredOutByLevel(benchmark::State &state)
{
    attachTwoTargets();
    logFlags = FlattenLines;
    const long before = allocations;
    unsigned frame = 0;
    for (auto _ : state) {
        LogMessage message(Paranoid, "slotGetFrame: frame %u loaded, format 0x%08X.", frame, frame * 3);
        message.send();
        benchmark::DoNotOptimize(message.line());
        ++frame;
    }
    reportAllocations(state, before);
}
BENCHMARK(FilteredOutByLevel);

// An 80-character text once formatted; different for every message, so that
// repeat collapsing, where it is on, never swallows one.
void sendTypicalMessages(benchmark::State &state, uint32_t flags)
{
    attachTwoTargets();
    logFlags = flags;
    const long before = allocations;
    unsigned frame = 1000000 * (state.thread_index() + 1);
    for (auto _ : state) {
        LogMessage message(Debug, "slotGetFrame: frame %u loaded, format 0x%08X, %ux%u pixels, %s.",
                           frame, 0x04380780u, 1920u, 1080u, "channel 1");
        message.send();
        ++frame;
    }
    reportAllocations(state, before);
}

void SendToTwoTargets(benchmark::State &state)
{
    sendTypicalMessages(state, FlattenLines);
}
BENCHMARK(SendToTwoTargets)->Threads(1)->Threads(2)->UseRealTime();

// The same with CollapseRepeats on, as before start-up ends: every send takes
// the repeat lock.
void SendToTwoTargetsCollapsing(benchmark::State &state)
{
    sendTypicalMessages(state, CollapseRepeats | FlattenLines);
}
BENCHMARK(SendToTwoTargetsCollapsing)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace
