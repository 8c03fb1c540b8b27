// SPDX-License-Identifier: GPL-3.0-or-later
// A program that sets up the log in the directory it is given, installs the
// crash handler and then crashes in the way it is asked to, on the thread it
// is asked to. The crash tests run it and read what it left behind. Each
// crashing line carries a marker comment, by which the tests find its number.
//
//   crash_child <kind> <thread> <log directory>
//
// Before it crashes it logs BeforeCrashLine and has it written, so that the
// tests can tell that nothing logged before the crash was lost.

#include "AlternateSignalStack.h"
#include "CrashHandler.h"
#include "InterruptThread.h"
#include "LogFile.h"
#include "LogMessage.h"
#include "ThreadStart.h"
#include "VersionNote.h"

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <latch>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The version data a module line shows, as the program embeds its own.
QUORVEL_VERSION_NOTE("1.2.3.4", "crash_child");

// Reaches the log file's ring lock, to hold it as a producer stuck inside
// its critical section would.
class LogFileTestAccess {
public:
    static std::mutex &ringLock(LogFile &file) { return file.ringLock; }
    // No line waits and the writer has left the ring.
    static bool drained(const LogFile &file) { return file.ringState.load() == LogFile::Empty && !file.draining.load(); }
};

namespace {

constexpr int LogLevel = Debug;
constexpr const char *BeforeCrashLine = "The last line before the crash.";
// Long enough for any report here; short enough for the test that waits
// for it.
constexpr unsigned ShortWatchdogSeconds = 1;
// A block the C library's allocator keeps in its arena (neither a small
// cached block nor a mapping of its own).
constexpr std::size_t ArenaBlockSize = 4000;
constexpr std::size_t OverrunBytes = 64;

int *volatile nullTarget = nullptr;
// Takes results the compiler would otherwise drop with the call that
// makes them.
volatile int resultSink;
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

// The C library aborts these frees while it holds its arena's lock.
__attribute__((noinline)) void freeTwice()
{
    char *volatile block = static_cast<char *>(std::malloc(ArenaBlockSize));
    char *volatile after = static_cast<char *>(std::malloc(ArenaBlockSize));
    block[0] = 1;
    after[0] = 1;
    std::free(block);
    std::free(block);  // crash line: double free
    asm volatile("" ::: "memory");  // keeps this frame: no tail call
}

__attribute__((noinline)) void overrunAndFree()
{
    char *volatile block = static_cast<char *>(std::malloc(ArenaBlockSize));
    char *volatile after = static_cast<char *>(std::malloc(ArenaBlockSize));
    after[0] = 1;
    std::memset(block, 0x7F, ArenaBlockSize + OverrunBytes);
    // Stores right before a free are dead to the compiler.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);  // crash line: heap overrun
    asm volatile("" ::: "memory");  // keeps this frame: no tail call
}

enum class Crash { NullWrite, Abort, Divide, Exception, Overflow, DoubleFree, HeapOverrun };

// noexcept: an exception thrown on a thread whose code would catch it (the
// log writer's) still ends in std::terminate, with its stack intact.
void crashNow(Crash crash) noexcept
{
    switch (crash) {
    case Crash::NullWrite:
        writeThroughNull(nullTarget);
        break;
    case Crash::Abort:
        callAbort();
        break;
    case Crash::Divide:
        resultSink = divide(one, zero);
        break;
    case Crash::Exception:
        throwUncaught();
        break;
    case Crash::Overflow:
        resultSink = recurse(0);
        break;
    case Crash::DoubleFree:
        freeTwice();
        break;
    case Crash::HeapOverrun:
        overrunAndFree();
        break;
    }
}

// What holds a lock while the crash happens.
enum class Holder { None, RingLock, HeapLock };

struct Plan {
    Crash crash = Crash::NullWrite;
    Holder holder = Holder::None;
};

// Blocks the calling thread for good; allocates nothing.
[[noreturn]] void blockForever()
{
    std::mutex never;
    std::unique_lock<std::mutex> lock(never);
    for (;;)
        std::condition_variable().wait(lock);
}

// The system call the thread tid is blocked in, -1 when it runs; read
// without the heap, which the thread may hold.
long blockingSystemCall(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    char text[64] = {};
    const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    return got > 0 && text[0] != 'r' ? std::strtol(text, nullptr, 10) : -1;
}

// A stream whose pipe is full and never read: writing to it blocks.
std::FILE *blockedStream()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        std::abort();
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char fill[4096] = {};
    while (write(ends[1], fill, sizeof fill) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
    std::FILE *stream = fdopen(ends[1], "w");
    setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// Another thread holds the main arena's lock for good: malloc_stats prints
// each arena's figures while it holds that arena's lock, and its stream
// blocks on the first of them.
void holdHeapLock()
{
    std::FILE *stream = blockedStream();
    std::atomic<pid_t> holder{0};
    std::thread([&holder, stream] {
        holder = gettid();
        stderr = stream;
        malloc_stats();
    }).detach();
    while (holder.load() == 0 || blockingSystemCall(holder.load()) != SYS_write)
        sched_yield();
}

void holdRingLock()
{
    std::latch held(1);
    std::thread([&held] {
        LogFileTestAccess::ringLock(mainLogFile).lock();
        held.count_down();
        blockForever();
    }).detach();
    held.wait();
}

// The crashing thread waits here until every holder is in place.
std::latch inPosition(1);
std::latch go(1);
Plan plan;

void startHolders()
{
    if (plan.holder == Holder::RingLock)
        holdRingLock();
    else if (plan.holder == Holder::HeapLock)
        holdHeapLock();
}

// On the crashing thread.
void takePositionAndCrash() noexcept
{
    inPosition.count_down();
    go.wait();
    crashNow(plan.crash);
}

// From the main thread: once the crashing thread is in position.
[[noreturn]] void startCrash()
{
    inPosition.wait();
    startHolders();
    go.count_down();
    blockForever();
}

std::atomic<bool> writerArmed{false};

// The log writer asks this whenever it opens the file: once armed, the
// writer crashes here.
bool freeSpaceOrCrash(const char *directory, uint64_t &bytesAvailable)
{
    if (writerArmed.exchange(false))
        takePositionAndCrash();
    return availableDiskSpace(directory, bytesAvailable);
}

void configureLog(const char *directory)
{
    mainLogFile.configure(directory, "Pelvar_GUI", "log", 2);
}

void setUpLogging(const char *directory)
{
    mainLogFile.level = LogLevel;
    mainLogFile.setFreeSpaceQuery(freeSpaceOrCrash);
    configureLog(directory);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
}

bool logHolds(const std::string &path, const char *text)
{
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

// Until the line is in the file, however long the writer waits for a core,
// and the writer is done with the ring: a writer still at it would write the
// lines of the next configuration into the file it has open, and the writer
// crash, which waits for the file to be opened anew, would never come.
void logBeforeCrash(const char *directory)
{
    LogMessage(Info, "%s", BeforeCrashLine).send();
    const std::string path = std::string(directory) + "/Pelvar_GUI00.log";
    while (!logHolds(path, BeforeCrashLine))
        mainLogFile.flush(1, 1);
    while (!LogFileTestAccess::drained(mainLogFile))
        mainLogFile.flush(1, 1);
}

// The system call fails with EPERM in this process and in every process it
// starts, the crash walker included (a seccomp profile).
void forbidSystemCall(long number)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::abort();
}

// No process may attach to this one, the crash walker included.
void forbidPtrace()
{
    forbidSystemCall(SYS_ptrace);
}

// Every descriptor the process may have is taken, and leaked to any
// program it starts: the report must need none of its own.
void useUpDescriptors()
{
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
}

// A process of a normal user that may not be dumped: no other process of
// that user may attach to it or read its /proc files. Root gives up its
// rights for it; the log stays writable for the writer.
void becomeNonDumpable(const char *directory)
{
    constexpr uid_t Nobody = 65534;
    if (geteuid() == 0) {
        const std::string log = std::string(directory) + "/Pelvar_GUI00.log";
        if (chmod(directory, 0777) != 0 || chmod(log.c_str(), 0666) != 0 || setgid(Nobody) != 0
            || setuid(Nobody) != 0)
            std::abort();
    }
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        std::abort();
}

// The log's file system has no byte left.
void fillDisk(const char *directory)
{
    const std::string path = std::string(directory) + "/filler";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    static char block[4096];
    while (fd >= 0 && write(fd, block, sizeof block) > 0) {
    }
    while (fd >= 0 && write(fd, block, 1) > 0) {
    }
}

struct KindEntry {
    std::string_view name;
    Plan plan;
};

constexpr KindEntry Kinds[] = {
    {"null", {Crash::NullWrite, Holder::None}},
    {"abort", {Crash::Abort, Holder::None}},
    {"divide", {Crash::Divide, Holder::None}},
    {"exception", {Crash::Exception, Holder::None}},
    {"overflow", {Crash::Overflow, Holder::None}},
    {"double-free", {Crash::DoubleFree, Holder::None}},
    {"heap-overrun", {Crash::HeapOverrun, Holder::None}},
    {"ring-locked", {Crash::NullWrite, Holder::RingLock}},
    {"heap-locked", {Crash::NullWrite, Holder::HeapLock}},
    // The test points DEBUGINFOD_URLS at a server that never answers.
    {"debuginfod", {Crash::NullWrite, Holder::None}},
};

int usage()
{
    std::fprintf(stderr,
                 "usage: crash_child <kind> gui|interrupt|writer|worker <log directory>\n"
                 "       crash_child before-logging|no-ptrace|blocked-report|fault-in-report|"
                 "two-threads|no-process-vm-readv|plain|no-descriptors|non-dumpable|fifo-log|full-disk main <log directory>\n"
                 "kinds: null abort divide exception overflow double-free heap-overrun "
                 "ring-locked heap-locked debuginfod\n");
    return 2;
}

int crashOnThread(std::string_view thread, int argc, char **argv)
{
    if (thread == "gui") {
        QApplication application(argc, argv);
        QTimer::singleShot(0, [] {
            startHolders();
            crashNow(plan.crash);
        });
        return application.exec();
    }
    if (thread == "worker") {
        std::thread([] {
            runThreadStartHook();
            takePositionAndCrash();
        }).detach();
        startCrash();
    }
    if (thread == "interrupt") {
        static IrqThread irqThread;
        irqThread.start(std::make_shared<IrqShared>([] {}, [] {}), [] {
            installAlternateSignalStack();
            takePositionAndCrash();
        });
        startCrash();
    }
    if (thread == "writer") {
        // The writer opens its file again when it takes the new
        // configuration.
        writerArmed = true;
        configureLog(argv[3]);
        startCrash();
    }
    return usage();
}

int specialMode(std::string_view mode, const char *directory)
{
    if (mode == "before-logging") {
        installCrashReportFilter();
        writeThroughNull(nullTarget);
    }
    installCrashReportFilter(mode == "blocked-report" ? ShortWatchdogSeconds
                                                      : CrashWatchdogSeconds);
    setUpLogging(directory);
    logBeforeCrash(directory);
    if (mode == "no-ptrace") {
        forbidPtrace();
        writeThroughNull(nullTarget);
    } else if (mode == "blocked-report") {
        forbidPtrace();
        holdHeapLock();
        writeThroughNull(nullTarget);
    } else if (mode == "no-process-vm-readv") {
        forbidSystemCall(SYS_process_vm_readv);
        writeThroughNull(nullTarget);
    } else if (mode == "plain") {
        writeThroughNull(nullTarget);
    } else if (mode == "no-descriptors") {
        useUpDescriptors();
        writeThroughNull(nullTarget);
    } else if (mode == "non-dumpable") {
        becomeNonDumpable(directory);
        writeThroughNull(nullTarget);
    } else if (mode == "fifo-log") {
        // The name is taken by a FIFO after the writer opened the file.
        const std::string log = std::string(directory) + "/Pelvar_GUI00.log";
        if (std::rename(log.c_str(), (std::string(directory) + "/Pelvar_GUI00.old").c_str()) != 0
            || mkfifo(log.c_str(), 0600) != 0)
            std::abort();
        writeThroughNull(nullTarget);
    } else if (mode == "full-disk") {
        fillDisk(directory);
        writeThroughNull(nullTarget);
    } else if (mode == "fault-in-report") {
        // A process whose own data is broken: the report faults reading it.
        environ = reinterpret_cast<char **>(1);
        writeThroughNull(nullTarget);
    } else if (mode == "two-threads") {
        std::latch start(2);
        auto crash = [&start] {
            runThreadStartHook();
            start.arrive_and_wait();
            writeThroughNull(nullTarget);
        };
        std::thread first(crash), second(crash);
        first.join();
        second.join();
    }
    return usage();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return usage();
    const std::string_view kind = argv[1];
    const std::string_view thread = argv[2];
    for (const KindEntry &entry : Kinds) {
        if (entry.name != kind)
            continue;
        plan = entry.plan;
        // As the program does: the log writer is among the threads started
        // after the handler, which give themselves an alternate stack.
        installCrashReportFilter();
        setUpLogging(argv[3]);
        logBeforeCrash(argv[3]);
        return crashOnThread(thread, argc, argv);
    }
    return specialMode(kind, argv[3]);
}
