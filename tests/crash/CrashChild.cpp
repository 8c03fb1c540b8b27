// A program that sets up the log in the directory it is given, installs the
// crash handler and then crashes in the way it is asked to. The crash tests
// run it and read what it left behind. Each crashing line carries a marker
// comment, by which the tests find its number.
//
//   crash_child <mode> <log directory>

#include "CrashHandler.h"
#include "LogFile.h"
#include "LogMessage.h"
#include "MessageTarget.h"
#include "VersionNote.h"

#include <QApplication>
#include <QTimer>

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

// The version data a module line shows, as the program embeds its own.
QUORVEL_VERSION_NOTE("1.2.3.4", "crash_child");

namespace {

constexpr int LogLevel = Debug;
// Long enough for any report here; short enough for the test that waits
// for it.
constexpr unsigned ShortWatchdogSeconds = 1;

int *volatile nullTarget = nullptr;
volatile int one = 1;
volatile int zero = 0;
volatile int recursionLimit = INT_MAX;

// The crashes, out of the sanitizers' reach: the processor must fault.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeThroughNull(int *target)
{
    *target = 1;  // crash line: null write
}

__attribute__((noinline)) void callAbort()
{
    std::abort();  // crash line: abort
}

__attribute__((noinline, no_sanitize("undefined"))) int divide(int dividend, int divisor)
{
    return dividend / divisor;  // crash line: divide
}

__attribute__((noinline)) void throwUncaught()
{
    throw std::runtime_error("nobody catches this");  // crash line: throw
}

__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionLimit)
        return frame[0];
    int result = recurse(depth + 1);
    asm volatile("" : : "r"(frame) : "memory");
    return result + frame[0];
}

// A lock that another thread holds for ever, and a target that needs it:
// the report blocks as it would on a lock the crashed code left held.
std::mutex heldLock;

class BlockingTarget : public MessageTarget {
public:
    BlockingTarget() : MessageTarget(Debug) {}
    void outputMessage(int, const char *) override { std::lock_guard<std::mutex> guard(heldLock); }
};

void holdLockForever(std::latch &held)
{
    std::lock_guard<std::mutex> guard(heldLock);
    held.count_down();
    std::mutex never;
    std::unique_lock<std::mutex> lock(never);
    std::condition_variable().wait(lock, [] { return false; });
}

// A target that itself faults on the first line of the call stack.
class FaultingTarget : public MessageTarget {
public:
    FaultingTarget() : MessageTarget(Debug) {}
    void outputMessage(int, const char *line) override
    {
        if (std::strstr(line, "CALL STACK "))
            writeThroughNull(nullTarget);
    }
};

void setUpLogging(const char *directory)
{
    mainLogFile.level = LogLevel;
    mainLogFile.configure(directory, "Pelvar_GUI", "log", 2);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: crash_child null-gui|null-worker|abort|divide|exception|overflow|"
                 "before-logging|blocked-report|fault-in-report|two-threads <log directory>\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const std::string_view mode = argv[1];
    if (mode != "before-logging")
        setUpLogging(argv[2]);
    installCrashReportFilter(mode == "blocked-report" ? ShortWatchdogSeconds
                                                      : CrashWatchdogSeconds);

    if (mode == "null-gui") {
        QApplication application(argc, argv);
        QTimer::singleShot(0, [] { writeThroughNull(nullTarget); });
        return application.exec();
    }
    if (mode == "null-worker") {
        std::thread([] { writeThroughNull(nullTarget); }).join();
    } else if (mode == "before-logging") {
        writeThroughNull(nullTarget);
    } else if (mode == "abort") {
        callAbort();
    } else if (mode == "divide") {
        return divide(one, zero);
    } else if (mode == "exception") {
        throwUncaught();
    } else if (mode == "overflow") {
        return recurse(0);
    } else if (mode == "blocked-report") {
        static BlockingTarget blocking;
        attachMessageTarget(&blocking);
        std::latch held(1);
        std::thread(holdLockForever, std::ref(held)).detach();
        held.wait();
        writeThroughNull(nullTarget);
    } else if (mode == "fault-in-report") {
        static FaultingTarget faulting;
        attachMessageTarget(&faulting);
        writeThroughNull(nullTarget);
    } else if (mode == "two-threads") {
        std::latch start(2);
        auto crash = [&start] {
            start.arrive_and_wait();
            writeThroughNull(nullTarget);
        };
        std::thread first(crash), second(crash);
        first.join();
        second.join();
    } else {
        return usage();
    }
    return 0;
}
