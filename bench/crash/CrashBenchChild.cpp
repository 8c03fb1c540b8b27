// SPDX-License-Identifier: GPL-3.0-or-later
// A program with the Qt libraries loaded and the log set up as Quorvel sets
// them up, that notes the time of its fault on descriptor 3 and crashes.
//
//   crash_bench_child <log directory>

#include "CrashHandler.h"
#include "LogFile.h"
#include "LogMessage.h"

#include <QWidget>

#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int FaultTimeDescriptor = 3;

// Keeps Qt Widgets and the libraries it needs among the modules.
[[maybe_unused]] const QMetaObject *const widgets = &QWidget::staticMetaObject;

int *volatile nullTarget = nullptr;

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    installCrashReportFilter();
    mainLogFile.level = Debug;
    mainLogFile.configure(argv[1], "Pelvar_GUI", "log", 2);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
    LogMessage(Info, "Crashing now.").send();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nanoseconds = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    if (write(FaultTimeDescriptor, &nanoseconds, sizeof nanoseconds) != sizeof nanoseconds)
        return 1;
    *nullTarget = 1;
    return 0;
}
