// Widget tests run with a QApplication on the offscreen platform and with
// the log's one test target attached, as start-up attaches the program's.

#include <QApplication>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "logging/LogMessage.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    attachMessageTarget(&logCapture());
    logFlags = FlattenLines;
    return RUN_ALL_TESTS();
}
