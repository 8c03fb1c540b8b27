// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include "DurableFile.h"
#include "UniqueFile.h"

#include <atomic>
#include <climits>
#include <cstring>

namespace check {

namespace {

std::atomic<int> signalsReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");
std::atomic<bool> settled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// The output files, prepared in normal context so that the handler only
// reads fixed memory. A slot is in use while `used` is set; it is filled
// before and cleared after, so the handler never sees a half-written path.
struct AbortFile {
    std::atomic<bool> used{false};
    char path[PATH_MAX];
    char renameTo[PATH_MAX];
};
// One per result file (CSV, JSON, per-frame record, JUnit, the final
// metrics), one for the metrics renewed, and room for outputs to come.
constexpr int AbortFileSlots = 8;
AbortFile abortFiles[AbortFileSlots];

}  // namespace

StopSignals::StopSignals()
{
    signalsReceived = 0;
    settled = false;
    installStopHandlers();
}

StopSignals::~StopSignals()
{
    restoreStopHandlers();
    for (AbortFile &file : abortFiles)
        file.used = false;
}

// Signal context: only async-signal-safe calls.
bool StopSignals::onStopRequest() noexcept
{
    if (settled.load())
        return false;
    if (signalsReceived.fetch_add(1) == 0)
        return false;
    for (AbortFile &file : abortFiles) {
        if (!file.used.load())
            continue;
        if (file.renameTo[0] != '\0')
            replaceFileAtOnce(file.path, file.renameTo);
        else
            removeUniqueFile(file.path);
    }
    return true;
}

bool StopSignals::stopRequested() noexcept
{
    return signalsReceived.load() != 0;
}

void StopSignals::settle() noexcept
{
    settled = true;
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
