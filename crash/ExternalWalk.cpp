#include "ExternalWalk.h"

#include "CrashReportLines.h"
#include "CrashWalkProtocol.h"
#include "InstallLayout.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// libdw asks a debuginfod server for debug files it cannot find locally
// where this is set: a network wait inside a crash report.
constexpr char DebuginfodVariable[] = "DEBUGINFOD_URLS=";
constexpr std::size_t MaxEnvironment = 1024;
constexpr std::size_t NumberSize = 24;
constexpr std::size_t ReadBufferSize = 64 * 1024;

// Everything the crash needs, prepared at start-up or static.
char walkerPath[PATH_MAX] = {};
char processArgument[NumberSize];
char threadArgument[NumberSize];
char contextArgument[NumberSize];
char *walkerArguments[CrashWalkerArguments + 1];
char *walkerEnvironment[MaxEnvironment + 1];
char readBuffer[ReadBufferSize + 1];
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

// Decimal, or with hex set hexadecimal with "0x", zero-terminated.
void formatNumber(char (&buffer)[NumberSize], uintmax_t value, bool hex)
{
    char digits[NumberSize];
    std::size_t count = 0;
    const unsigned base = hex ? 16 : 10;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    std::size_t at = 0;
    if (hex) {
        buffer[at++] = '0';
        buffer[at++] = 'x';
    }
    while (count > 0)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
}

void closeQuietly(int fd)
{
    if (fd >= 0)
        close(fd);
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

// Hands on each whole line that the walker sends; true when one came.
bool relayLines(int fd)
{
    bool any = false;
    std::size_t held = 0;
    for (;;) {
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
            reportCallStackLine(readBuffer + start);
            readBuffer[i + 1] = after;
            any = true;
            start = i + 1;
        }
        std::memmove(readBuffer, readBuffer + start, held - start);
        held -= start;
        if (held == ReadBufferSize) {
            // A line longer than the buffer goes on in pieces.
            readBuffer[held] = '\0';
            reportCallStackLine(readBuffer);
            held = 0;
        }
    }
    if (held > 0) {
        readBuffer[held] = '\0';
        reportCallStackLine(readBuffer);
        any = true;
    }
    return any;
}

}  // namespace

void prepareExternalWalk() noexcept
{
    walkerPath[0] = '\0';
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        program[length] = '\0';
        const char *slash = std::strrchr(program, '/');
        if (!slash)
            return;
        const auto directory = static_cast<std::size_t>(slash - program);
        if (setWalkerPath(program, directory))
            return;
        // An installed program keeps it in its private library folder.
        char installed[PATH_MAX];
        const int written = std::snprintf(installed, sizeof installed, "%.*s/%s", static_cast<int>(directory),
                                          program, install_layout::PrivateLibraryDir);
        if (written > 0 && static_cast<std::size_t>(written) < sizeof installed)
            setWalkerPath(installed, static_cast<std::size_t>(written));
    }
}

bool walkFromOutside(const ucontext_t &context) noexcept
{
    if (walkerPath[0] == '\0')
        return false;
    int go[2] = {-1, -1};
    int lines[2] = {-1, -1};
    if (pipe2(go, O_CLOEXEC) != 0 || pipe2(lines, O_CLOEXEC) != 0) {
        for (int fd : {go[0], go[1], lines[0], lines[1]})
            closeQuietly(fd);
        return false;
    }
    formatNumber(processArgument, static_cast<uintmax_t>(getpid()), false);
    formatNumber(threadArgument, static_cast<uintmax_t>(gettid()), false);
    formatNumber(contextArgument, reinterpret_cast<uintptr_t>(&context), true);
    walkerArguments[0] = walkerPath;
    walkerArguments[1] = processArgument;
    walkerArguments[2] = threadArgument;
    walkerArguments[3] = contextArgument;
    walkerArguments[4] = nullptr;
    prepareEnvironment();

    // vfork: fork would take the C library's heap locks, which the crashed
    // code may hold.
    const pid_t walker = vfork();
    if (walker == 0) {
        if (dup2(go[0], STDIN_FILENO) >= 0 && dup2(lines[1], STDOUT_FILENO) >= 0)
            execve(walkerPath, walkerArguments, walkerEnvironment);
        _exit(CrashWalkerCannotStart);
    }
    close(go[0]);
    close(lines[1]);
    if (walker > 0)
        runningWalker = walker;
    if (walker < 0) {
        close(go[1]);
        close(lines[0]);
        return false;
    }
    // Where Yama allows ptrace of descendants only, the walker, a child,
    // must be named to attach to its parent. Fails harmlessly without Yama.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(walker), 0, 0, 0);
    const char start = 'g';
    [[maybe_unused]] ssize_t written = write(go[1], &start, 1);
    close(go[1]);

    const bool walked = relayLines(lines[0]);
    close(lines[0]);
    if (runningWalker.exchange(0) == walker) {
        while (waitpid(walker, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return walked;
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
