// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: named mutex, application, main window, logging,
// command line, translations, event loop, tear-down.

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "CrashHandler.h"
#include "CrashNotice.h"
#include "LoggingSetup.h"
#include "NamedMutex.h"
#include "Pelvar_TestGui.h"
#include "ProcessObjects.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "Version.h"
#include "Winsock.h"
#include "logging/LogMessage.h"
#include "logging/VersionNote.h"
#include "kits/files/ProgramArguments.h"

QUORVEL_VERSION_NOTE(ProgramFileVersion, ProgramInternalName);

namespace {

constexpr char GlobalMutexName[] = "Global\\PelvarTestGUI_Mutex";
constexpr char LocalMutexName[] = "PelvarTestGUI_Mutex";
constexpr int StartupLogLevel = Debug;

}  // namespace

int main(int argc, char *argv[])
{
    QString localeName = QLocale::system().name();

    // Said in the log once it is set up.
    const std::string mutexWarning = takeNamedMutex(GlobalMutexName, LocalMutexName);

    installCrashReportFilter();
    enableCrashNotice();

    QApplication application(argc, argv);
    auto window = std::make_unique<Pelvar_TestGui>();

    logDirectoryName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    try {
        setupLogging(logDirectoryName.toUtf8().constData(), StartupLogLevel);
    } catch (const LogMessage &failure) {
        // No writer thread: nothing can be logged, so say it here and end
        // as a failed start, not as a crash.
        std::fprintf(stderr, "quorvel: %s\n", failure.text().c_str());
        return EXIT_FAILURE;
    }
    if (!mutexWarning.empty())
        LogMessage(mutexWarning.c_str(), Warning).send();

    LogMessage(QStringLiteral("Running on Qt version %0, built against version %1.")
                   .arg(QLatin1String(qVersion()))
                   .arg(QLatin1String(QT_VERSION_STR))
                   .toLocal8Bit()
                   .constData(),
               Info)
        .send();

    // As UTF-8 (on Windows from the wide command line): a file's name may
    // hold any character. Qt takes its own arguments as given.
    ProgramArguments arguments(argc, argv);
    processCommandLine(arguments.count(), arguments.values(), *window, localeName);

    QTranslator qtTranslator;
    QTranslator programTranslator;
    loadTranslations(localeName, qtTranslator, programTranslator);

    int result;
    {
        const TerminationSignals terminationSignals(*window);
        window->show();
        result = application.exec();
    }

    winsockRelease();
    window.reset();
    return result;
}
