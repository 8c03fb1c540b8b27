// SPDX-License-Identifier: GPL-3.0-or-later
// The log's writer prepares its start (its alternate signal stack) while
// another thread is stuck inside the dynamic loader (a dlopen of a FIFO,
// which holds the loader's lock until somebody writes to it): nothing of
// that start may wait for the loader's lock, and the writer still writes.

#include "AlternateSignalStack.h"
#include "LogFile.h"
#include "LogMessage.h"
#include "ThreadStart.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto Patience = 60s;
constexpr char Line[] = "written while the loader is stuck";

// The writer's start waits until the loader is stuck.
std::atomic<bool> loaderStuck{false};

void startWhenLoaderIsStuck()
{
    while (!loaderStuck.load())
        std::this_thread::yield();
    installAlternateSignalStack();
}

// The system call the thread tid is blocked in; -1 while it runs.
long blockingSystemCall(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string first;
    in >> first;
    return !first.empty() && first != "running" ? std::strtol(first.c_str(), nullptr, 10) : -1;
}

bool fileHolds(const fs::path &path, const std::string &text)
{
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

TEST(LoaderLock, LogWriterStartsAndWritesWhileADlopenIsStuck)
{
    char pattern[] = "/tmp/loader_lock.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir(pattern);
    const fs::path fifo = dir / "libstuck.so";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Every thread the program starts gives itself an alternate stack.
    setThreadStartHook(startWhenLoaderIsStuck);
    LogFile file(1000000, 2);
    file.level = Info;
    file.configure(dir.c_str(), "Stuck", "log", 2);

    std::atomic<pid_t> loader{0};
    std::thread stuck([&] {
        loader = static_cast<pid_t>(syscall(SYS_gettid));
        void *library = dlopen(fifo.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library)
            dlclose(library);
    });
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (loader.load() == 0 || blockingSystemCall(loader.load()) != SYS_openat) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the dlopen never blocked";
        std::this_thread::yield();
    }

    loaderStuck = true;
    {
        file.outputMessage(Info, (std::string(Line) + "\n").c_str());
        const fs::path log = dir / "Stuck00.log";
        bool written = false;
        while (!(written = fileHolds(log, Line)) && std::chrono::steady_clock::now() < deadline)
            file.flush(1, 1);
        EXPECT_TRUE(written) << "the log's writer waits behind the loader's lock";

        // Lets the dlopen go: the FIFO gives it nothing to load.
        const int writer = open(fifo.c_str(), O_WRONLY);
        EXPECT_GE(writer, 0);
        close(writer);
        stuck.join();
    }
    setThreadStartHook(nullptr);
    fs::remove_all(dir);
}

}  // namespace
