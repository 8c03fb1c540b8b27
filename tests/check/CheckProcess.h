// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// quorvel-check started as a process in a scratch directory of its own, on
// the simulated card, with its standard output and error in files there.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh directory below the system's temporary one, removed with all it
// holds at the end; safe for tests that run at the same time.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }
    // The names of the entries in the directory, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

std::string readTextFile(const std::filesystem::path &path);
void writeTextFile(const std::filesystem::path &path, const std::string &text);

// How a child process starts: its standard streams as files (output and
// error may name the same one), its working directory, its environment
// beside this process's, and whether it ends with this process.
struct ChildSetup {
    std::string input = "/dev/null";
    std::string output = "/dev/null";
    std::string error = "/dev/null";
    bool append = false;    // else the output files are truncated
    std::string directory;  // empty: this process's
    std::vector<std::pair<std::string, std::string>> environment;
    bool endWithParent = false;  // killed when the test program ends, even by a crash
    // Runs in the child right before the program starts (limits, another user).
    std::function<void()> inChild;
};

// Starts argv[0] (a path) with argv; -1, with the test failed, when it
// cannot.
pid_t startChild(const std::vector<std::string> &argv, const ChildSetup &setup);

struct CommandEnd {
    int exitCode = -1;   // -1: did not exit by itself
    std::string output;  // standard output and error
};

// Runs a program (argv[0] a path) to its end, with standard input from
// input (or /dev/null); killed after timeout, which fails the test.
CommandEnd runCommand(const std::vector<std::string> &argv, const std::filesystem::path &input = {},
                      std::chrono::seconds timeout = std::chrono::seconds(120));

struct CheckEnd {
    bool exited = false;  // else ended by a signal
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

class CheckProcess {
public:
    // HUDAQ_SIM is set to simConfig; HUDAQ_LIBRARY to the simulated card
    // unless library is given. extra adds to the environment, and its
    // inChild runs in the child right before the program starts (limits,
    // another user); its streams and directory are the process's own.
    CheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                 const std::string &simConfig, const std::string &library = {}, const ChildSetup &extra = {});
    // Kills a process that is still running.
    ~CheckProcess();
    CheckProcess(const CheckProcess &) = delete;
    CheckProcess &operator=(const CheckProcess &) = delete;

    void signal(int number) const;
    // Not yet ended (the end is left for wait() to collect).
    bool running() const;
    // Waits for the end; a process still running after timeout is killed and
    // the test fails.
    CheckEnd wait(std::chrono::seconds timeout);
    // Waits until the log file (log/Quorvel_check00.log) holds text; false
    // after timeout or when the process ended first.
    bool waitForLog(const std::string &text, std::chrono::seconds timeout);
    // The same for any file.
    bool waitForText(const std::filesystem::path &file, const std::string &text, std::chrono::seconds timeout);

private:
    const ScratchDirectory &directory_;
    pid_t pid_ = -1;
};

// The whole run: started, waited for.
CheckEnd runCheckProcess(const ScratchDirectory &directory, const std::vector<std::string> &arguments,
                  const std::string &simConfig = {});
