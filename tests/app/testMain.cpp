// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests run with a QApplication on the offscreen platform and with
// the log's one test target attached, as start-up attaches the program's.
// The window reaches the simulated card through the program's own loader,
// unless HUDAQ_LIBRARY names another library.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

#include "LogCapture.h"
#include "logging/LogMessage.h"

int main(int argc, char **argv)
{
    setenv("HUDAQ_LIBRARY", HUDAQ_SIM_LIBRARY, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    attachMessageTarget(&logCapture());
    logFlags = FlattenLines;
    return RUN_ALL_TESTS();
}
