// SPDX-License-Identifier: GPL-3.0-or-later
// What a crash report costs before its lines reach the log: a fresh walker
// (set-up, system and module lines, then the frames), and a walk of the
// frames alone, in a process that has the program's Qt libraries loaded.

#include "StackWalker.h"

#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Counts the bytes of the lines instead of writing them.
class CountingWalker : public StackWalker {
public:
    std::size_t lines = 0;
    std::size_t bytes = 0;

protected:
    void onOutput(const char *text) override
    {
        ++lines;
        bytes += std::strlen(text);
    }
};

// Keeps Qt Widgets and the libraries it needs among the modules.
[[maybe_unused]] const QMetaObject *const widgets = &QWidget::staticMetaObject;

void FreshWalker(benchmark::State &state)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        CountingWalker walker;
        walker.showCallstack();
        lines = walker.lines;
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(FreshWalker)->Unit(benchmark::kMillisecond);

void FramesOnly(benchmark::State &state)
{
    CountingWalker walker;
    walker.showCallstack();
    std::size_t before = walker.lines;
    for (auto _ : state) {
        before = walker.lines;
        walker.showCallstack();
    }
    state.counters["lines"] = static_cast<double>(walker.lines - before);
}
BENCHMARK(FramesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
