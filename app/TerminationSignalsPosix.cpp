// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminationSignals.h"

#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT};
constexpr std::size_t SignalCount = std::size(HandledSignals);

// Written by the handler, read by the notifier: the handler may only do
// async-signal-safe work, so it wakes the event loop through a pipe.
std::atomic<int> wakeFd{-1};
int readFd = -1;
struct sigaction previousActions[SignalCount];

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const int fd = wakeFd.load();
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing to do then.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QWidget &window) : window_(window)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals keep their earlier action
    readFd = fds[0];
    wakeFd = fds[1];
    notifier_ = new QSocketNotifier(readFd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::handleSignal);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < SignalCount; ++i)
        ::sigaction(HandledSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (notifier_ == nullptr)
        return;
    for (std::size_t i = 0; i < SignalCount; ++i)
        ::sigaction(HandledSignals[i], &previousActions[i], nullptr);
    const int fd = wakeFd.exchange(-1);
    ::close(fd);
    delete notifier_;
    ::close(readFd);
    readFd = -1;
}

void TerminationSignals::handleSignal()
{
    char buffer[64];
    while (::read(readFd, buffer, sizeof buffer) > 0) {
    }
    window_.close();
}
