// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration-file check refuses POSIX's special files without
// blocking on them, takes a name from the command line byte for byte, and
// trims the name from its dialog (a name with blanks at its end is POSIX's:
// Windows drops them).

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CommandLine.h"
#include "ConfigurationFixture.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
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

// Latin-1 bytes, not valid UTF-8, as a POSIX file name may hold them (on
// Windows a name is UTF-16, given as UTF-8): a decoded and re-encoded name
// would lose them.
TEST_F(Configuration, CommandLineFileNameReachesTheFileSystemByteForByte)
{
    const std::string name = QFile::encodeName(directory.path()).toStdString() + "/Einstellungen-\xe4\xdf.conf";
    std::ofstream(name) << "x";
    logCapture().clear();

    const char *arguments[] = {"quorvel", "-c", name.c_str()};
    QString locale;
    processCommandLine(3, const_cast<char **>(arguments), window, locale);

    const std::vector<CapturedLine> expected = {{Debug, "Command line argument -c."}};
    EXPECT_EQ(linesBesidesSelfCheck(), expected);
}

TEST_F(Configuration, NameFromTheDialogIsTrimmed)
{
    // Only the blank-padded name exists, so the trimmed one cannot be opened
    // and its error line shows that the name was trimmed.
    createFile(QStringLiteral("chosen.conf  "));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));
    QString caption, filter;
    const ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        filter = dialog->nameFilters().join(';');
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("chosen.conf  "));
        static_cast<QDialog *>(dialog)->accept();
    });
    QMetaObject::invokeMethod(&window, "slotConfiguration");
    QDir::setCurrent(previous);

    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(caption, QStringLiteral("Open configuration file"));
    EXPECT_EQ(filter, QStringLiteral("Configuration File (*.conf)"));
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector{configurationError(directory.filePath("chosen.conf"))});
}

}  // namespace
