// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoggingSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "logging/LogFile.h"
#include "logging/LogMessage.h"
#include "logging/TgtQt.h"

namespace {

// The series Pelvar_GUI00.log to Pelvar_GUI99.log.
constexpr char LogFilePrefix[] = "Pelvar_GUI";
constexpr char LogFileExtension[] = "log";
constexpr uint32_t LogFileNumberWidth = 2;

}  // namespace

bool setupLogging(const char *directory, int level)
{
    // Both levels are set before the targets are attached, so no message meets a target with its
    // earlier level.
    mainLogFile.level = level;
    qtTarget.level = level;

    const QString name = QString::fromUtf8(directory);
    // A plain file of that name is no log directory.
    const bool directoryReady = QFileInfo(name).isDir() || QDir().mkpath(name);

    // Runs even when the directory could not be made; only the return value tells the caller of
    // that.
    mainLogFile.configure(directory, LogFilePrefix, LogFileExtension, LogFileNumberWidth);
    attachMessageTarget(&mainLogFile);
    attachMessageTarget(&qtTarget);
    logFlags = FlattenLines;
    return directoryReady;
}

QString currentLogFolder()
{
    char path[LogFileSeries::MaxNameLength + 1];
    // Nothing to read gives an empty string, the sign that logging has no file yet.
    if (!mainLogFile.crashLogPath().read(path, sizeof path))
        return {};
    // absolutePath drops the file's name and leaves its folder.
    return QDir::toNativeSeparators(QFileInfo(QString::fromUtf8(path)).absolutePath());
}
