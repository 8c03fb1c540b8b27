// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QByteArray>
#include <QFile>

#include "AboutDialog.h"
#include "CommandLineOptions.h"
#include "Pelvar_TestGui.h"
#include "logging/LogMessage.h"

// Steps run in command-line order, and localeName keeps the caller's value when no locale step
// comes.
void processCommandLine(int argc, char **argv, Pelvar_TestGui &window, QString &localeName)
{
    for (const CommandLineStep &step : commandLineSteps(argc, argv)) {
        // A string_view need not end in a null byte; this copy does, as the %s below requires.
        const QByteArray bytes(step.text.data(), qsizetype(step.text.size()));
        switch (step.kind) {
        case CommandLineStep::LogArgument:
            LogMessage(Debug, "Command line argument %s.", bytes.constData()).send();
            break;
        case CommandLineStep::ConfigurationFile:
            // The file named by exactly these bytes is the one opened; the
            // decoded name is only shown.
            window.checkConfigurationFile(QString::fromUtf8(bytes), bytes);
            break;
        case CommandLineStep::Locale:
            // A repeated option overwrites the earlier one: "-L de -L fr" leaves "fr".
            localeName = QString::fromUtf8(bytes);
            break;
        case CommandLineStep::AboutDialog:
            // Blocks until the dialog is closed, so later arguments wait for it.
            runAboutDialog(&window);
            break;
        }
    }
}
