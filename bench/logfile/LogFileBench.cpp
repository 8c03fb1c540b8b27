// SPDX-License-Identifier: GPL-3.0-or-later
// mainLogFile, through LogMessage and send, against what a C++ user would
// pick instead: spdlog's synchronous basic file sink, its asynchronous logger
// (queue 8192, one worker) with a basic file sink, blocking or dropping the
// oldest line when full, and its synchronous rotating file sink. Lines of
// about 100 characters with the same 27-character prefix.
//
//   Paced:  one producer at 10,000 lines per second; cost of each call
//           (median and 99th percentile).
//   Flood:  1, 4 or 8 producers as fast as they can; producer cost per line,
//           lines per second written until everything is in the files, and
//           lines dropped.
//   Series: 1 GB from 4 producers through the whole series of 10 MB files
//           (it wraps past the 99 kept), against spdlog's rotating sink.

#include "LogFile.h"
#include "LogMessage.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t MainFileSize = 10000000;
constexpr uint32_t MainFilesKept = 99;
constexpr int PacedRate = 10000;
constexpr int PacedLines = 20000;
constexpr int FloodLines = 1000000;  // in all, shared among the producers
constexpr uint64_t SeriesBytes = 1000000000;  // through the whole series
constexpr unsigned SeriesProducers = 4;
constexpr std::size_t SpdlogQueue = 8192;
// The text of every line: with the prefix about 100 characters.
constexpr char Marker[] = "flood line";
#define LINE_TEXT "flood line %08u from producer %u, with words enough to make a line of a hundred."
#define SPDLOG_TEXT "flood line {:08} from producer {}, with words enough to make a line of a hundred."
constexpr char SpdlogPattern[] = "%L %Y/%m/%d %H:%M:%S.%e  %v";

// CPU time of the calling thread: the cost of its calls without the time it
// waited for a core on a loaded machine.
double threadCpuSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

fs::path benchDirectory()
{
    return fs::temp_directory_path() / ("quorvel-logfile-bench-" + std::to_string(::getpid()));
}

fs::path freshDirectory(const std::string &name)
{
    const fs::path directory = benchDirectory() / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// Lines holding the marker in every file of a directory.
uint64_t linesWritten(const fs::path &directory)
{
    uint64_t lines = 0;
    std::vector<char> buffer;
    for (const auto &entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string_view text(buffer.data(), buffer.size());
        for (std::size_t at = text.find(Marker); at != std::string_view::npos;
             at = text.find(Marker, at + 1))
            ++lines;
    }
    return lines;
}

// Lines missing from the files of a directory whose oldest files were
// deleted: each producer's lines present must run without a gap from its
// oldest present line to its last, so what is missing between is lost.
uint64_t linesMissingBehindTheOldest(const fs::path &directory, unsigned producers, unsigned each)
{
    std::vector<unsigned> oldest(producers, each);
    std::vector<uint64_t> present(producers, 0);
    std::vector<char> buffer;
    const std::string_view marker(Marker);
    for (const auto &entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string_view text(buffer.data(), buffer.size());
        for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
            // "flood line %08u from producer %u"
            constexpr std::string_view between(" from producer ");
            const char *number = text.data() + at + marker.size() + 1;
            const char *end = text.data() + text.size();
            unsigned line = 0;
            unsigned producer = 0;
            const auto parsed = std::from_chars(number, end, line);
            if (parsed.ec != std::errc() || std::string_view(parsed.ptr, std::min<std::size_t>(between.size(), end - parsed.ptr)) != between
                || std::from_chars(parsed.ptr + between.size(), end, producer).ec != std::errc() || producer >= producers)
                continue;
            oldest[producer] = std::min(oldest[producer], line);
            ++present[producer];
        }
    }
    uint64_t missing = 0;
    for (unsigned p = 0; p < producers; ++p)
        missing += (each - oldest[p]) - present[p];
    return missing;
}

class Logger {
public:
    virtual ~Logger() = default;
    virtual void log(unsigned producer, unsigned line) = 0;
    // Returns once everything logged is in the files.
    virtual void finish() = 0;
    // Lines lost on the way; call after finish.
    virtual uint64_t dropped(uint64_t sent) = 0;
};

class Discarding : public MessageTarget {
public:
    Discarding() : MessageTarget(Debug) {}
    ~Discarding() override { retire(); }
    void outputMessage(int, const char *line) override { benchmark::DoNotOptimize(line); }
};

Discarding discardingTarget;

// Both targets stay attached once attached; the one not measured is turned
// away by its level.
void listenOnly(MessageTarget &listening)
{
    mainLogFile.level = &listening == &mainLogFile ? Debug : -1;
    discardingTarget.level = &listening == &discardingTarget ? Debug : -1;
    static const bool attached =
        attachMessageTarget(&mainLogFile) && attachMessageTarget(&discardingTarget);
    if (!attached || logMaxLevel != Debug)
        std::abort();
    logFlags = FlattenLines;
}

class QuorvelLog : public Logger {
public:
    explicit QuorvelLog(const fs::path &directory) : directory(directory)
    {
        // As start-up sets it up, without the Qt target.
        listenOnly(mainLogFile);
        mainLogFile.configure(directory.c_str(), "Pelvar_GUI", "log", 2);
        finish();
    }
    void log(unsigned producer, unsigned line) override
    {
        LogMessage(Info, LINE_TEXT, line, producer).send();
    }
    void finish() override { mainLogFile.flush(1000000, 1); }
    uint64_t dropped(uint64_t sent) override { return sent - linesWritten(directory); }

private:
    fs::path directory;
};

// LogMessage and send alone, to a target that drops every line: the part of
// mainLogFile's cost that is the message's own.
class MessageOnly : public Logger {
public:
    MessageOnly() { listenOnly(discardingTarget); }
    void log(unsigned producer, unsigned line) override
    {
        LogMessage(Info, LINE_TEXT, line, producer).send();
    }
    void finish() override {}
    uint64_t dropped(uint64_t) override { return 0; }
};

class SpdlogLog : public Logger {
public:
    void log(unsigned producer, unsigned line) override
    {
        logger->info(SPDLOG_TEXT, line, producer);
    }

protected:
    void use(std::shared_ptr<spdlog::logger> made)
    {
        logger = std::move(made);
        logger->set_pattern(SpdlogPattern);
    }
    std::shared_ptr<spdlog::logger> logger;
};

class SpdlogSync : public SpdlogLog {
public:
    SpdlogSync(const fs::path &directory, bool rotating)
    {
        const std::string path = (directory / "spdlog.log").string();
        if (rotating)
            use(std::make_shared<spdlog::logger>(
                "rotating", std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                                path, MainFileSize, MainFilesKept)));
        else
            use(std::make_shared<spdlog::logger>(
                "basic", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path)));
    }
    void finish() override { logger->flush(); }
    uint64_t dropped(uint64_t) override { return 0; }
};

class SpdlogAsync : public SpdlogLog {
public:
    SpdlogAsync(const fs::path &directory, spdlog::async_overflow_policy policy)
        : pool(std::make_shared<spdlog::details::thread_pool>(SpdlogQueue, 1))
    {
        use(std::make_shared<spdlog::async_logger>(
            "async", std::make_shared<spdlog::sinks::basic_file_sink_mt>(
                         (directory / "spdlog.log").string()),
            pool, policy));
    }
    void finish() override
    {
        // The pool's worker writes what is queued before it ends.
        overruns = pool->overrun_counter();
        logger.reset();
        pool.reset();
    }
    uint64_t dropped(uint64_t) override { return overruns; }

private:
    std::shared_ptr<spdlog::details::thread_pool> pool;
    uint64_t overruns = 0;
};

using Factory = std::function<std::unique_ptr<Logger>(const fs::path &)>;

struct Contender {
    const char *name;
    Factory make;
};

const Contender contenders[] = {
    {"mainLogFile", [](const fs::path &d) { return std::make_unique<QuorvelLog>(d); }},
    {"messageOnly", [](const fs::path &) { return std::make_unique<MessageOnly>(); }},
    {"spdlogSyncBasic", [](const fs::path &d) { return std::make_unique<SpdlogSync>(d, false); }},
    {"spdlogAsyncBlock",
     [](const fs::path &d) {
         return std::make_unique<SpdlogAsync>(d, spdlog::async_overflow_policy::block);
     }},
    {"spdlogAsyncDropOldest",
     [](const fs::path &d) {
         return std::make_unique<SpdlogAsync>(d, spdlog::async_overflow_policy::overrun_oldest);
     }},
    {"spdlogSyncRotating", [](const fs::path &d) { return std::make_unique<SpdlogSync>(d, true); }},
};

void Paced(benchmark::State &state, const Contender &contender)
{
    for (auto _ : state) {
        const fs::path directory = freshDirectory(contender.name);
        std::unique_ptr<Logger> logger = contender.make(directory);
        std::vector<double> costs;
        costs.reserve(PacedLines);
        const auto period = std::chrono::nanoseconds(1000000000 / PacedRate);
        auto due = Clock::now();
        for (unsigned line = 0; line < PacedLines; ++line) {
            due += period;
            std::this_thread::sleep_until(due);
            const auto start = Clock::now();
            logger->log(0, line);
            costs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        }
        logger->finish();
        std::sort(costs.begin(), costs.end());
        state.SetIterationTime(PacedLines / static_cast<double>(PacedRate));
        state.counters["median_ns"] = costs[costs.size() / 2];
        state.counters["p99_ns"] = costs[costs.size() * 99 / 100];
        logger.reset();
        fs::remove_all(directory);
    }
}

// Lines each producer sends for a given number of bytes in all.
unsigned linesFor(uint64_t bytes, unsigned producers)
{
    char line[256];
    const int prefix = formatLogPrefix(line, 'I');
    const int text = std::snprintf(line + prefix, sizeof line - prefix, LINE_TEXT "\n", 0u, 0u);
    return static_cast<unsigned>(bytes / static_cast<uint64_t>(prefix + text) / producers);
}

void Flood(benchmark::State &state, const Contender &contender)
{
    const unsigned producers = static_cast<unsigned>(state.range(0));
    // A second argument: bytes in all instead of FloodLines.
    const unsigned each =
        state.range(1) != 0 ? linesFor(static_cast<uint64_t>(state.range(1)), producers) : FloodLines / producers;
    for (auto _ : state) {
        const fs::path directory = freshDirectory(contender.name);
        std::unique_ptr<Logger> logger = contender.make(directory);
        std::vector<double> producerSeconds(producers);
        std::vector<double> producerCpuSeconds(producers);
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (unsigned p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                const auto begin = Clock::now();
                const double cpuBegin = threadCpuSeconds();
                for (unsigned line = 0; line < each; ++line)
                    logger->log(p, line);
                producerCpuSeconds[p] = threadCpuSeconds() - cpuBegin;
                producerSeconds[p] = std::chrono::duration<double>(Clock::now() - begin).count();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        logger->finish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const uint64_t sent = uint64_t{each} * producers;
        // Through the whole series the oldest files are gone.
        const uint64_t dropped = state.range(1) != 0 ? linesMissingBehindTheOldest(directory, producers, each)
                                                     : logger->dropped(sent);
        double perLine = 0;
        double cpuPerLine = 0;
        for (unsigned p = 0; p < producers; ++p) {
            perLine += producerSeconds[p] / each / producers;
            cpuPerLine += producerCpuSeconds[p] / each / producers;
        }
        state.SetIterationTime(seconds);
        state.counters["producer_ns"] = perLine * 1e9;
        state.counters["producer_cpu_ns"] = cpuPerLine * 1e9;
        state.counters["written_per_s"] = static_cast<double>(sent - dropped) / seconds;
        state.counters["dropped"] = static_cast<double>(dropped);
        logger.reset();
        fs::remove_all(directory);
    }
}

void registerBenchmarks()
{
    for (const Contender &contender : contenders) {
        benchmark::RegisterBenchmark((std::string("Paced/") + contender.name).c_str(), Paced,
                                     std::cref(contender))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const Contender &contender : contenders) {
        benchmark::RegisterBenchmark((std::string("Flood/") + contender.name).c_str(), Flood,
                                     std::cref(contender))
            ->Args({1, 0})
            ->Args({4, 0})
            ->Args({8, 0})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const Contender &contender : contenders) {
        if (std::strcmp(contender.name, "mainLogFile") != 0 && std::strcmp(contender.name, "spdlogSyncRotating") != 0)
            continue;
        benchmark::RegisterBenchmark((std::string("Series/") + contender.name).c_str(), Flood,
                                     std::cref(contender))
            ->Args({SeriesProducers, static_cast<int64_t>(SeriesBytes)})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}
}

int main(int argc, char **argv)
{
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(benchDirectory());
    return 0;
}
