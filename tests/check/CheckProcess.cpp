// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto PollInterval = 20ms;
constexpr char OutName[] = "stdout.txt";
constexpr char ErrName[] = "stderr.txt";
constexpr char LogName[] = "log/Quorvel_check00.log";

// Waits for the child's end; false after timeout, with the child left
// running.
bool waitForExit(pid_t pid, std::chrono::seconds timeout, int &status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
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
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "cannot create a scratch directory";
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::entries() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readTextFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeTextFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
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
    std::vector<std::string> arguments = argv;
    std::vector<char *> pointers;
    for (std::string &a : arguments)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const std::string inputName = input.empty() ? std::string("/dev/null") : input.string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int inputFd = open(inputName.c_str(), O_RDONLY);
        if (inputFd < 0)
            _exit(127);
        dup2(inputFd, STDIN_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    close(outputFd);
    int status = 0;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
    } else if (!waitForExit(pid, timeout, status)) {
        ADD_FAILURE() << argv[0] << " still runs after " << timeout.count() << " s";
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    } else if (WIFEXITED(status)) {
        end.exitCode = WEXITSTATUS(status);
    }
    end.output = readTextFile(outputName);
    unlink(outputName.c_str());
    return end;
}

CheckProcess::CheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                           const std::string &simConfig, const std::string &library)
    : directory_(directory)
{
    std::vector<std::string> argv = {QUORVEL_CHECK_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string out = (directory / OutName).string();
    const std::string err = (directory / ErrName).string();
    const std::string libraryPath = library.empty() ? HUDAQ_SIM_LIBRARY : library;
    pid_ = fork();
    if (pid_ == 0) {
        // The child: only what is safe after fork, then exec.
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd < 0 || errFd < 0 || chdir(directory.path().c_str()) != 0)
            _exit(127);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        setenv("HUDAQ_LIBRARY", libraryPath.c_str(), 1);
        setenv("HUDAQ_SIM", simConfig.c_str(), 1);
        std::vector<char *> pointers;
        for (std::string &a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    if (pid_ < 0)
        ADD_FAILURE() << "cannot start quorvel-check";
}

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
            ADD_FAILURE() << "quorvel-check still runs after " << timeout.count() << " s";
            return end;
        }
        pid_ = -1;
    }
    end.exited = WIFEXITED(status);
    end.exitCode = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.out = readTextFile(directory_ / OutName);
    end.err = readTextFile(directory_ / ErrName);
    return end;
}

bool CheckProcess::waitForLog(const std::string &text, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readTextFile(directory_ / LogName).find(text) != std::string::npos)
            return true;
        // Ended without it: looked at, but left for wait() to collect.
        siginfo_t info{};
        if (pid_ <= 0 || waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

CheckEnd runCheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                  const std::string &simConfig)
{
    CheckProcess process(directory, arguments, simConfig);
    return process.wait(std::chrono::seconds(120));
}
