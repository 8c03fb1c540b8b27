// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include "LoggingSetup.h"
#include "Version.h"
#include "ui_AboutDialog.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    // Filled after the form so that they stay untranslated.
    ui->label_versionBuild->setText(
        QStringLiteral("Version %1, build %2.").arg(QLatin1String(ProgramVersion)).arg(ProgramBuildNumber));
    ui->label_QtVersion->setText(QStringLiteral("Running on Qt version %1, built against version %2.")
                                     .arg(QLatin1String(qVersion()))
                                     .arg(QLatin1String(QT_VERSION_STR)));
    // Where the operator finds the log (and a crash report's minidump).
    const QString logFolder = currentLogFolder();
    if (!logFolder.isEmpty())
        ui->label_logFile->setText(ui->label_logFile->text() + QLatin1Char('\n') + logFolder);
}

// Defined here, where Ui::AboutDialog is complete; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
AboutDialog::~AboutDialog() = default;

void AboutDialog::slotClicked_close()
{
    // Ends the exec() in runAboutDialog, whose unique_ptr then deletes the dialog.
    done(QDialog::Accepted);
}

void runAboutDialog(QWidget *parent)
{
    const std::unique_ptr<AboutDialog> dialog = std::make_unique<AboutDialog>(parent);
    dialog->exec();
}
