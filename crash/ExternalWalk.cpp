// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExternalWalk.h"

#include "CrashReportLines.h"
#include "CrashWalkProtocol.h"
#include "InstallLayout.h"
#include "SignalSafeNumber.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// libdw asks a debuginfod server for debug files it cannot find locally
// where this is set: a network wait inside a crash report.
constexpr char DebuginfodVariable[] = "DEBUGINFOD_URLS=";
constexpr std::size_t MaxEnvironment = 1024;
constexpr std::size_t ReadBufferSize = 64 * 1024;

// Everything the crash needs, prepared at start-up or static.
char walkerPath[PATH_MAX] = {};
char processArgument[SignalSafeNumberSize];
char threadArgument[SignalSafeNumberSize];
char contextArgument[SignalSafeNumberSize];
char *walkerArguments[CrashWalkerArguments + 1];
char *walkerEnvironment[MaxEnvironment + 1];
char readBuffer[ReadBufferSize + 1];
// The walker's standard input and output, and how it is started: the
// spawn's descriptions need the heap, so they are made at start-up.
int goPipe[2] = {-1, -1};
int linesPipe[2] = {-1, -1};
posix_spawn_file_actions_t walkerFiles;
posix_spawnattr_t walkerAttributes;
bool walkerReady = false;
int walkBoundMs = 0;
// The walker while it runs; 0 when none does.
std::atomic<pid_t> runningWalker{0};

bool setWalkerPath(const char *directory, std::size_t length)
{
    if (length + 1 + sizeof CrashWalkerName > sizeof walkerPath)
        return false;
    char path[PATH_MAX];
    std::memcpy(path, directory, length);
    path[length] = '/';
    std::memcpy(path + length + 1, CrashWalkerName, sizeof CrashWalkerName);
    if (access(path, X_OK) != 0)
        return false;
    std::memcpy(walkerPath, path, sizeof path);
    return true;
}

// The environment of the crashed process without DEBUGINFOD_URLS.
void prepareEnvironment()
{
    std::size_t count = 0;
    for (char **entry = environ; entry && *entry && count < MaxEnvironment; ++entry) {
        if (std::strncmp(*entry, DebuginfodVariable, sizeof DebuginfodVariable - 1) != 0)
            walkerEnvironment[count++] = *entry;
    }
    walkerEnvironment[count] = nullptr;
}

// What the walker's output showed.
struct Relayed {
    bool anyLine = false;
    bool endLine = false;
    bool timedOut = false;
};

long nowMs() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Hands on one whole line, or notes the walker's end line.
void relayLine(char *line, Relayed &relayed)
{
    if (std::strcmp(line, CrashWalkerEndLine) == 0) {
        relayed.endLine = true;
        return;
    }
    // A line after the end line would be no line of the walk.
    if (!relayed.endLine) {
        reportCallStackLine(line);
        relayed.anyLine = true;
    }
}

// Hands on each whole line that the walker sends until its output ends or
// the deadline passes.
Relayed relayLines(int fd, long deadline)
{
    Relayed relayed;
    std::size_t held = 0;
    for (;;) {
        const long left = deadline - nowMs();
        pollfd entry{fd, POLLIN, 0};
        const int ready = left > 0 ? poll(&entry, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            relayed.timedOut = true;
            break;
        }
        const ssize_t got = read(fd, readBuffer + held, ReadBufferSize - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);
        std::size_t start = 0;
        for (std::size_t i = start; i < held; ++i) {
            if (readBuffer[i] != '\n')
                continue;
            const char after = readBuffer[i + 1];
            readBuffer[i + 1] = '\0';
            relayLine(readBuffer + start, relayed);
            readBuffer[i + 1] = after;
            start = i + 1;
        }
        std::memmove(readBuffer, readBuffer + start, held - start);
        held -= start;
        if (held == ReadBufferSize) {
            // A line longer than the buffer goes on in pieces.
            readBuffer[held] = '\0';
            relayLine(readBuffer, relayed);
            held = 0;
        }
    }
    if (held > 0) {
        readBuffer[held] = '\0';
        relayLine(readBuffer, relayed);
    }
    return relayed;
}

// "the crash walker <what>[<number><unit>]", zero-terminated in why.
void describe(ExternalWalkEnd &end, const char *what)
{
    std::size_t at = std::strlen(end.why);
    for (const char *c = what; *c != '\0' && at + 1 < sizeof end.why; ++c)
        end.why[at++] = *c;
    end.why[at] = '\0';
}

void describe(ExternalWalkEnd &end, const char *what, uintmax_t number, const char *unit)
{
    char digits[SignalSafeNumberSize];
    formatSignalSafeNumber(digits, number);
    describe(end, what);
    describe(end, digits);
    describe(end, unit);
}

// The walk's result from what came and how the walker ended.
ExternalWalkEnd judgeWalk(const Relayed &relayed, bool waited, int status)
{
    ExternalWalkEnd end;
    end.result = WalkResult::CutOff;
    describe(end, "the crash walker ");
    if (relayed.timedOut) {
        describe(end, "did not finish within ", static_cast<uintmax_t>(walkBoundMs), " ms");
    } else if (!waited) {
        describe(end, "could not be waited for");
    } else if (WIFSIGNALED(status)) {
        describe(end, "ended with signal ", static_cast<uintmax_t>(WTERMSIG(status)), "");
    } else if (WEXITSTATUS(status) == CrashWalkerCannotAttach && !relayed.anyLine) {
        end = {};
        end.result = WalkResult::CannotAttach;
    } else if (WEXITSTATUS(status) == CrashWalkerNoFrame && relayed.endLine) {
        describe(end, "walked no frame");
    } else if (WEXITSTATUS(status) != 0) {
        describe(end, "ended with exit code ", static_cast<uintmax_t>(WEXITSTATUS(status)), "");
    } else if (!relayed.endLine) {
        describe(end, "ended without its end line");
    } else {
        end = {};
        end.result = WalkResult::Complete;
    }
    return end;
}

// Normal context: the pipes, and a walker that starts with every signal at
// its default and none blocked (the crashed thread blocks the crash signals).
bool prepareSpawn()
{
    if (pipe2(goPipe, O_CLOEXEC) != 0 || pipe2(linesPipe, O_CLOEXEC) != 0)
        return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    return posix_spawn_file_actions_init(&walkerFiles) == 0
           && posix_spawn_file_actions_adddup2(&walkerFiles, goPipe[0], STDIN_FILENO) == 0
           && posix_spawn_file_actions_adddup2(&walkerFiles, linesPipe[1], STDOUT_FILENO) == 0
           // Only its standard streams: descriptors the program leaked
           // without close-on-exec would use up the walker's own.
           && posix_spawn_file_actions_addclosefrom_np(&walkerFiles, STDERR_FILENO + 1) == 0
           && posix_spawnattr_init(&walkerAttributes) == 0
           && posix_spawnattr_setflags(&walkerAttributes,
                                       POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0
           && posix_spawnattr_setsigmask(&walkerAttributes, &none) == 0
           && posix_spawnattr_setsigdefault(&walkerAttributes, &all) == 0;
}

}  // namespace

void prepareExternalWalk(unsigned boundMs) noexcept
{
    walkBoundMs = static_cast<int>(boundMs);
    if (walkerReady)
        return;
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    bool found = false;
    if (length > 0) {
        program[length] = '\0';
        const char *slash = std::strrchr(program, '/');
        if (slash) {
            const auto directory = static_cast<std::size_t>(slash - program);
            found = setWalkerPath(program, directory);
            if (!found) {
                // An installed program keeps it in its private library folder.
                char installed[PATH_MAX];
                const int written = std::snprintf(installed, sizeof installed, "%.*s/%s",
                                                  static_cast<int>(directory), program,
                                                  install_layout::PrivateLibraryDir);
                found = written > 0 && static_cast<std::size_t>(written) < sizeof installed &&
                        setWalkerPath(installed, static_cast<std::size_t>(written));
            }
        }
    }
    walkerReady = found && prepareSpawn();
}

ExternalWalkEnd walkFromOutside(const ucontext_t &context) noexcept
{
    if (!walkerReady)
        return {};
    walkerReady = false;  // one walk: its pipes are used up
    const long deadline = nowMs() + walkBoundMs;
    formatSignalSafeNumber(processArgument, static_cast<uintmax_t>(getpid()));
    formatSignalSafeNumber(threadArgument, static_cast<uintmax_t>(gettid()));
    formatSignalSafeNumber(contextArgument, reinterpret_cast<uintptr_t>(&context), true);
    walkerArguments[0] = walkerPath;
    walkerArguments[1] = processArgument;
    walkerArguments[2] = threadArgument;
    walkerArguments[3] = contextArgument;
    walkerArguments[4] = nullptr;
    prepareEnvironment();

    // Not fork, which takes the C library's heap locks that the crashed code
    // may hold: the C library spawns with a stack of its own mapped for it.
    pid_t walker = 0;
    const bool started = posix_spawn(&walker, walkerPath, &walkerFiles, &walkerAttributes,
                                     walkerArguments, walkerEnvironment)
                         == 0;
    // The walker's ends; the end of the lines pipe must be the walker's
    // alone, for the end of its lines to be seen.
    close(goPipe[0]);
    close(linesPipe[1]);
    if (!started) {
        close(goPipe[1]);
        close(linesPipe[0]);
        return {};
    }
    runningWalker = walker;
    // Where Yama allows ptrace of descendants only, the walker, a child,
    // must be named to attach to its parent. Fails harmlessly without Yama.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(walker), 0, 0, 0);
    const char start = 'g';
    [[maybe_unused]] ssize_t written = write(goPipe[1], &start, 1);
    close(goPipe[1]);

    const Relayed relayed = relayLines(linesPipe[0], deadline);
    close(linesPipe[0]);
    int status = 0;
    bool waited = false;
    if (runningWalker.exchange(0) == walker) {
        // A walker past its time is ended; one that closed its output waits
        // no longer than its time either.
        if (relayed.timedOut)
            kill(walker, SIGKILL);
        pid_t ended = 0;
        while ((ended = waitpid(walker, &status, WNOHANG)) == 0 && nowMs() < deadline) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
        if (ended == 0) {
            kill(walker, SIGKILL);
            while ((ended = waitpid(walker, &status, 0)) < 0 && errno == EINTR) {
            }
        }
        waited = ended == walker;
    }
    return judgeWalk(relayed, waited, status);
}

void stopExternalWalk() noexcept
{
    // A tracer holds back the signals of the thread it traces: the crash's
    // own signal must not wait for a walker that hangs.
    const pid_t walker = runningWalker.exchange(0);
    if (walker <= 0)
        return;
    kill(walker, SIGKILL);
    while (waitpid(walker, nullptr, 0) < 0 && errno == EINTR) {
    }
}
