// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration-file check of a window, with files made in a temporary
// directory of the test's own.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Pelvar_TestGui.h"
#include "logging/LogMessage.h"

inline CapturedLine configurationError(const QString &path)
{
    return {Error, ("Cannot open configuration file: '" + path + "'").toStdString()};
}

class Configuration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        logCapture().clear();
    }

    QString createFile(const QString &name, const QByteArray &content = {})
    {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir directory;
    Pelvar_TestGui window;
};
