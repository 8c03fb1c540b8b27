// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's auxiliary commands: choosing a configuration file, the
// self-check and opening the user manual.

#include "Pelvar_TestGui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include "InstallLayout.h"
#include "kits/files/RegularFile.h"
#include "logging/LogMessage.h"

namespace {

constexpr char UserManualName[] = "Quorvel.pdf";

// Below the executable's directory, so that the manual is found whatever the
// working directory: in Doc/ beside the program as built, else in the
// documentation folder of the installed package. Empty when neither holds it.
QString findUserManual()
{
    const QString programDirectory = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        programDirectory + QLatin1String("/Doc/") + QLatin1String(UserManualName),
        QDir::cleanPath(programDirectory + QLatin1Char('/') + QLatin1String(install_layout::DocumentationDir) +
                        QLatin1Char('/') + QLatin1String(UserManualName)),
    };
    for (const QString &path : candidates)
        if (QFileInfo::exists(path))
            return path;
    return {};
}

// Only a regular file counts, also behind a link: a FIFO or a device would
// block the GUI thread on open or on a read, and a directory is no
// configuration file.
bool canOpenForReading(const QByteArray &fileName)
{
    NameTakenBy taken;
    const int fd = openRegularFile(fileName.constData(), O_RDONLY, 0, taken, Links::Follow);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

void Pelvar_TestGui::slotConfiguration()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open configuration file"), QDir::currentPath(),
                                                      tr("Configuration File (*.conf)"))
                             .trimmed();
    if (name.isEmpty())
        return;
    checkConfigurationFile(name);
}

void Pelvar_TestGui::checkConfigurationFile(const QString &path)
{
    checkConfigurationFile(path, path.toUtf8());
}

void Pelvar_TestGui::checkConfigurationFile(const QString &path, const QByteArray &fileName)
{
    if (canOpenForReading(fileName))
        return;
    // Built from the finished text: a path may hold printf directives.
    LogMessage(tr("Cannot open configuration file: '%0'").arg(path).toLocal8Bit().constData(), Error).send();
}

void Pelvar_TestGui::slotTriggered_SelfCheck()
{
    LogMessage(tr("-------Self-check started.-------").toLocal8Bit().constData(), Info).send();
    LogMessage(tr("-------End of self-check summary-------.").toLocal8Bit().constData(), Info).send();
}

void Pelvar_TestGui::slotTriggered_UMA()
{
    // The desktop's opener is started detached and reports success even for
    // a missing file, so a missing manual is caught here.
    const QString path = findUserManual();
    if (path.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        QMessageBox::warning(this, tr("Quorvel"), tr("The pdf file with User Manual cannot be found!"),
                             QMessageBox::Ok, QMessageBox::NoButton);
}
