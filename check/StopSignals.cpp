// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace check {

namespace {

std::atomic<int> signalsReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The output files, prepared in normal context so that the handler only
// reads fixed memory. A slot is in use while `used` is set; it is filled
// before and cleared after, so the handler never sees a half-written path.
struct AbortFile {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
    char renameTo[PATH_MAX];
};
constexpr int AbortFileSlots = 4;
AbortFile abortFiles[AbortFileSlots];

// Signal context: only async-signal-safe calls.
void onStopSignal(int signal)
{
    if (signalsReceived.fetch_add(1) == 0)
        return;
    for (AbortFile &file : abortFiles) {
        if (!file.used.load())
            continue;
        if (file.renameTo[0] != '\0')
            rename(file.path, file.renameTo);
        else
            unlink(file.path);
    }
    // Ends the way the signal ends a process, so the caller sees which one.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void install(int signal, struct sigaction &previous)
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous);
}

}  // namespace

StopSignals::StopSignals()
{
    signalsReceived = 0;
    install(SIGINT, previousInt_);
    install(SIGTERM, previousTerm_);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    for (AbortFile &file : abortFiles)
        file.used = false;
}

bool StopSignals::stopRequested() noexcept
{
    return signalsReceived.load() != 0;
}

bool StopSignals::addAbortFile(const std::string &path, const std::string &renameTo)
{
    if (path.size() >= PATH_MAX || renameTo.size() >= PATH_MAX)
        return false;
    for (AbortFile &file : abortFiles) {
        if (file.used.load())
            continue;
        std::memcpy(file.path, path.c_str(), path.size() + 1);
        std::memcpy(file.renameTo, renameTo.c_str(), renameTo.size() + 1);
        file.used = true;
        return true;
    }
    return false;
}

void StopSignals::forgetAbortFile(const std::string &path)
{
    for (AbortFile &file : abortFiles)
        if (file.used.load() && path == file.path)
            file.used = false;
}

}  // namespace check
