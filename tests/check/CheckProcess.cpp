// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Also how late the end of a child or a new text may be noticed, on top of the time a look takes.
constexpr auto PollInterval = 20ms;
// Created in the scratch directory, so both names also turn up in entries() and in tests that
// compare the whole listing.
constexpr char OutName[] = "stdout.txt";
constexpr char ErrName[] = "stderr.txt";
constexpr char LogName[] = "log/Quorvel_check00.log";

// Waits for the child's end; false after timeout, with the child left
// running.
bool waitForExit(pid_t pid, std::chrono::seconds timeout, int &status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // WNOHANG gives 0 while the child runs. Once the pid comes back the child is reaped and
        // its number may be reused, so callers must not signal it again. Looking before the
        // deadline test gives even a zero timeout one look.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
}

}  // namespace

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-check-test.XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real path only
    // after this call.
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a scratch directory";
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // With an error code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::entries() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified; sorted names can be compared with a fixed list.
    // Subdirectories count as one name and are not entered.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty text, with no failure recorded. The polling callers
// rely on this while the file does not exist yet.
std::string readTextFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

pid_t startChild(const std::vector<std::string> &argv, const ChildSetup &setup)
{
    // Everything the child needs is made here: after fork it only opens,
    // duplicates and executes.
    std::vector<std::string> arguments = argv;
    // The pointers lead into the strings of arguments, which must not change from here to execve.
    std::vector<char *> argPointers;
    for (std::string &a : arguments)
        argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> environment;
    // An inherited variable that the setup also sets is dropped, so the child does not get both.
    // The whole name up to '=' is compared: setting HUDAQ_SIM leaves an inherited HUDAQ_SIM_X
    // alone.
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (std::none_of(setup.environment.begin(), setup.environment.end(),
                         [&](const auto &set) { return set.first == name; }))
            environment.emplace_back(text);
    }
    for (const auto &[name, value] : setup.environment)
        environment.push_back(name + "=" + value);
    // Taken only when environment is complete, as a later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<char *> envPointers;
    for (std::string &e : environment)
        envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
    const int flags = O_WRONLY | O_CREAT | (setup.append ? O_APPEND : O_TRUNC);
    // One path for both streams is opened once and shared. Two separate openings would each have
    // their own offset and overwrite each other's text.
    const bool sameOutput = setup.output == setup.error;

    const pid_t pid = fork();
    if (pid == 0) {
        if (setup.endWithParent)
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The files are opened before chdir, so relative names in the setup count from the
        // parent's directory, not from setup.directory.
        const int inFd = open(setup.input.c_str(), O_RDONLY);
        const int outFd = open(setup.output.c_str(), flags, 0644);
        const int errFd = sameOutput ? outFd : open(setup.error.c_str(), flags, 0644);
        // The caller sees a failed setup as exit code 127, the same as a failed execve. _exit
        // skips the exit handlers and stream buffers copied from the parent.
        if (inFd < 0 || outFd < 0 || errFd < 0 || (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0))
            _exit(127);
        dup2(inFd, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // Runs with the redirections in place, and what it sets must survive execve to reach the
        // program.
        if (setup.inChild)
            setup.inChild();
        // execve does not search PATH, so argv[0] has to be a path; a relative one counts from
        // setup.directory.
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    if (pid < 0)
        ADD_FAILURE() << "cannot start " << argv[0];
    return pid;
}

void writeTextFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing here brings out a failed write, which the stream's destructor would swallow. A
    // failed open ends up here too.
    if (!out.flush())
        ADD_FAILURE() << "cannot write " << path;
}

CommandEnd runCommand(const std::vector<std::string> &argv, const std::filesystem::path &input,
                      std::chrono::seconds timeout)
{
    CommandEnd end;
    std::string outputName = (std::filesystem::temp_directory_path() / "quorvel-command.XXXXXX").string();
    const int outputFd = mkstemp(outputName.data());
    if (outputFd < 0) {
        ADD_FAILURE() << "cannot create a file for the output of " << argv[0];
        return end;
    }
    // Only the reserved name is needed: the child opens the file itself.
    close(outputFd);
    ChildSetup setup;
    if (!input.empty())
        setup.input = input.string();
    setup.output = setup.error = outputName;
    const pid_t pid = startChild(argv, setup);
    int status = 0;
    if (pid > 0 && !waitForExit(pid, timeout, status)) {
        ADD_FAILURE() << argv[0] << " still runs after " << timeout.count() << " s";
        // Killed and reaped before the output is read, so the text returned is what the command
        // wrote up to then. exitCode keeps its initial value, as it does for a command ended by a
        // signal.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    } else if (pid > 0 && WIFEXITED(status)) {
        end.exitCode = WEXITSTATUS(status);
    }
    end.output = readTextFile(outputName);
    unlink(outputName.c_str());
    return end;
}

CheckProcess::CheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                           const std::string &simConfig, const std::string &library, const ChildSetup &extra)
    : directory_(directory)
{
    std::vector<std::string> argv = {QUORVEL_CHECK_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildSetup setup;
    setup.output = (directory / OutName).string();
    setup.error = (directory / ErrName).string();
    setup.directory = directory.path().string();
    // An empty library selects the simulated one.
    setup.environment = {{"HUDAQ_LIBRARY", library.empty() ? HUDAQ_SIM_LIBRARY : library},
                         {"HUDAQ_SIM", simConfig}};
    setup.environment.insert(setup.environment.end(), extra.environment.begin(), extra.environment.end());
    setup.inChild = extra.inChild;
    pid_ = startChild(argv, setup);
}

// A test that returns early leaves no child behind. A ScratchDirectory declared before the process
// is removed after this, when nothing writes to it any more.
CheckProcess::~CheckProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void CheckProcess::signal(int number) const
{
    if (pid_ > 0)
        kill(pid_, number);
}

CheckEnd CheckProcess::wait(std::chrono::seconds timeout)
{
    CheckEnd end;
    int status = 0;
    if (pid_ > 0) {
        if (!waitForExit(pid_, timeout, status)) {
            // pid_ is kept, so the child can still be signalled or waited for, and the destructor
            // ends it.
            ADD_FAILURE() << "quorvel-check still runs after " << timeout.count() << " s";
            return end;
        }
        // The child is reaped; from now on signal(), running() and the destructor leave the number
        // alone.
        pid_ = -1;
    }
    end.exited = WIFEXITED(status);
    // A child ended by SIGKILL gives exited false, exitCode -1 and signal 9.
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.out = readTextFile(directory_ / OutName);
    end.err = readTextFile(directory_ / ErrName);
    return end;
}

bool CheckProcess::running() const
{
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be collected, so wait() still gets its status. With WNOHANG
    // waitid also returns 0 for a child that still runs, and only si_pid staying 0 tells the two
    // apart.
    return pid_ > 0 && waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool CheckProcess::waitForLog(const std::string &text, std::chrono::seconds timeout)
{
    return waitForText(directory_ / LogName, text, timeout);
}

bool CheckProcess::waitForText(const std::filesystem::path &file, const std::string &text,
                               std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readTextFile(file).find(text) != std::string::npos)
            return true;
        // An ended process writes no more, so the rest of the timeout is not waited out.
        if (!running())
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

CheckEnd runCheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                  const std::string &simConfig)
{
    CheckProcess process(directory, arguments, simConfig);
    // After a time-out the destructor kills the child on return, so none outlives this call.
    return process.wait(std::chrono::seconds(120));
}
