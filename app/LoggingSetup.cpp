#include "LoggingSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "logging/LogMessage.h"
#include "logging/TgtQt.h"

bool setupLogging(const char *directory, int level)
{
    qtTarget.level = level;

    const QString name = QString::fromLocal8Bit(directory);
    // A plain file of that name is no log directory.
    const bool directoryReady = QFileInfo(name).isDir() || QDir().mkpath(name);

    attachMessageTarget(&qtTarget);
    logFlags = FlattenLines;
    return directoryReady;
}
