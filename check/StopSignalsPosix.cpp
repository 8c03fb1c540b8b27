// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <csignal>

namespace check {

namespace {

struct sigaction previousInt {};
struct sigaction previousTerm {};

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
    install(SIGINT, previousInt);
    install(SIGTERM, previousTerm);
}

void restoreStopHandlers()
{
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

}  // namespace check
