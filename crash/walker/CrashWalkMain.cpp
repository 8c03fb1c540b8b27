// SPDX-License-Identifier: GPL-3.0-or-later
// The crash walker: started by the crash handler of a crashed process, it
// attaches to the crashed thread with ptrace and walks its stack from the
// outside, where the crashed process's broken heap and held locks cannot
// stop it. See CrashWalkProtocol.h for how it is called.

#include "CrashWalkProtocol.h"
#include "ModuleVersion.h"
#include "StackWalker.h"
#include "WholeWrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The lines go to standard output, a pipe to the crash handler, one write
// per line.
class PipeStackWalker : public StackWalker {
public:
    PipeStackWalker() : StackWalker(OptionsAll, nullptr, moduleFileVersion) {}

    bool walkedAFrame() const { return walkedAFrame_; }

protected:
    void onCallstackEntry(const CallstackEntry &entry) override
    {
        walkedAFrame_ = true;
        StackWalker::onCallstackEntry(entry);
    }
    void onOutput(const char *text) override { writeWhole(STDOUT_FILENO, text, std::strlen(text)); }

private:
    bool walkedAFrame_ = false;
};

struct CrashedProcess {
    pid_t process;
    int memory;  // its /proc/<pid>/mem, -1 where it cannot be opened
};

// The crashed process's memory: process_vm_readv, else its mem file, which
// a seccomp profile may leave readable where it refuses the call.
bool readCrashedMemory(uintptr_t address, void *buffer, std::size_t size, void *userData)
{
    const auto &crashed = *static_cast<const CrashedProcess *>(userData);
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void *>(address), size};
    if (process_vm_readv(crashed.process, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size))
        return true;
    return crashed.memory >= 0
           && pread(crashed.memory, buffer, size, static_cast<off_t>(address))
                  == static_cast<ssize_t>(size);
}

bool parseNumber(const char *text, unsigned long long &value)
{
    char *end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 0);
    return errno == 0 && end != text && *end == '\0';
}

}  // namespace

int main(int argc, char **argv)
{
    unsigned long long process = 0, thread = 0, contextAddress = 0;
    if (argc != CrashWalkerArguments || !parseNumber(argv[1], process)
        || !parseNumber(argv[2], thread) || !parseNumber(argv[3], contextAddress)) {
        static constexpr char Usage[] =
            "usage: quorvel-crashwalk <process id> <thread id> <context address>\n";
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, Usage, sizeof Usage - 1);
        _exit(CrashWalkerUsage);
    }
    // The crashed process first allows the attach, then says go.
    char start = 0;
    while (read(STDIN_FILENO, &start, 1) < 0 && errno == EINTR) {
    }
    // Seized, not stopped: the crashed thread waits for these lines and
    // must read them while the walk goes on.
    if (ptrace(PTRACE_SEIZE, static_cast<pid_t>(thread), nullptr, nullptr) != 0)
        _exit(CrashWalkerCannotAttach);

    const std::string memoryFile = "/proc/" + std::to_string(process) + "/mem";
    CrashedProcess crashed{static_cast<pid_t>(process), open(memoryFile.c_str(), O_RDONLY | O_CLOEXEC)};
    ucontext_t context;
    if (!readCrashedMemory(static_cast<uintptr_t>(contextAddress), &context, sizeof context,
                           &crashed))
        _exit(CrashWalkerCannotAttach);
    bool walkedAFrame = false;
    {
        PipeStackWalker walker;
        walker.showCallstackOf(crashed.process, static_cast<pid_t>(thread), context,
                               readCrashedMemory, &crashed);
        walkedAFrame = walker.walkedAFrame();
    }
    // Only a walk that got here is whole.
    writeWhole(STDOUT_FILENO, CrashWalkerEndLine, sizeof CrashWalkerEndLine - 1);
    // Ending detaches; _exit, since nothing is left to clean up and a leak
    // check of a sanitizer build must not change the exit code.
    _exit(walkedAFrame ? 0 : CrashWalkerNoFrame);
}
