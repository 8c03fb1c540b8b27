// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminationSignals.h"

#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <windows.h>

namespace {

// The one object; the console's handler runs on a thread of its own.
std::atomic<TerminationSignals *> current{nullptr};

// Ctrl+C, Ctrl+Break, the console window closed, the session ending.
BOOL WINAPI onConsoleEvent(DWORD)
{
    TerminationSignals *object = current.load();
    if (object == nullptr)
        return FALSE;  // the earlier handlers, by default ending the process
    QMetaObject::invokeMethod(object, "handleSignal", Qt::QueuedConnection);
    return TRUE;
}

}  // namespace

TerminationSignals::TerminationSignals(QWidget &window) : window_(window)
{
    current = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    current = nullptr;
}

void TerminationSignals::handleSignal()
{
    window_.close();
}
