// SPDX-License-Identifier: GPL-3.0-or-later
// The time from a crash to its report's last line: a child with the Qt
// libraries loaded notes when it faults, and the report is complete when the
// child has ended. OutOfProcess: the crash walker walks the call stack from
// outside; InProcess: the same child without a walker beside it, as every
// report was walked before the walker existed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FaultTimeDescriptor = 3;

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Seconds from the child's fault to its end; negative when it did not note
// its fault.
double crashOnce(const char *program)
{
    char pattern[] = "/tmp/crash_bench.XXXXXX";
    const char *directory = mkdtemp(pattern);
    int faultTime[2];
    if (!directory || pipe(faultTime) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(faultTime[1], FaultTimeDescriptor);
        int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execl(program, program, directory, nullptr);
        _exit(127);
    }
    close(faultTime[1]);
    int64_t fault = 0;
    const bool noted = read(faultTime[0], &fault, sizeof fault) == sizeof fault;
    waitpid(pid, nullptr, 0);
    const int64_t end = monotonicNanoseconds();
    close(faultTime[0]);
    std::filesystem::remove_all(directory);
    return noted ? static_cast<double>(end - fault) / 1e9 : -1;
}

void crashReport(benchmark::State &state, const char *program)
{
    for (auto _ : state) {
        const double seconds = crashOnce(program);
        if (seconds < 0) {
            state.SkipWithError("the child did not crash as planned");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK_CAPTURE(crashReport, OutOfProcess, CRASH_BENCH_CHILD)
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crashReport, InProcess, CRASH_BENCH_CHILD_INSIDE)
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
