// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration-file check refuses POSIX's special files without
// blocking on them.

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "ConfigurationFixture.h"
#include "SpecialFiles.h"

namespace {

// None of these may block the check, and none counts as a configuration file.
TEST_F(Configuration, SpecialFilesAreUnopenableWithoutBlocking)
{
    const QString fifo = directory.filePath("fifo.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = directory.filePath("socket.conf");
    ASSERT_TRUE(plantSocket(socketPath.toStdString()));
    const QString link = directory.filePath("link.conf");
    ASSERT_TRUE(QFile::link(fifo, link));

    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), socketPath, directory.path(), link}) {
        logCapture().clear();
        window.checkConfigurationFile(path);
        EXPECT_EQ(linesBesidesSelfCheck(), std::vector{configurationError(path)}) << path.toStdString();
    }
}

}  // namespace
