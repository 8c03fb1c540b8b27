// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <csignal>
#include <iterator>

namespace check {

namespace {

// Each ends a run as SIGTERM does: an interrupt, a terminal hung up, a
// quit key, a reader of the output gone.
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction previous[std::size(StopSignalNumbers)] {};

// Signal context: only async-signal-safe calls.
void onStopSignal(int signal)
{
    if (!StopSignals::onStopRequest())
        return;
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

void installStopHandlers()
{
    for (std::size_t i = 0; i < std::size(StopSignalNumbers); ++i)
        install(StopSignalNumbers[i], previous[i]);
}

void restoreStopHandlers()
{
    for (std::size_t i = 0; i < std::size(StopSignalNumbers); ++i)
        sigaction(StopSignalNumbers[i], &previous[i], nullptr);
}

}  // namespace check
