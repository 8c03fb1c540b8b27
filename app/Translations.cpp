// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "InstallLayout.h"
#include "logging/LogMessage.h"

// Tries two places for each translator and installs it only once a load has succeeded. QTranslator
// also tries shorter names, so "de_DE" can be served by "qt_de". A missing Qt translation passes
// silently.
void loadTranslations(const QString &localeName, QTranslator &qtTranslator, QTranslator &programTranslator)
{
    if (localeName.isEmpty())
        return;

    const QString qtName = QStringLiteral("qt_") + localeName;
    if (qtTranslator.load(qtName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) || qtTranslator.load(qtName))
        QCoreApplication::installTranslator(&qtTranslator);

    // Looked for in the working directory, then where the package installs
    // them, relative to the program's own directory.
    const QString programName = QStringLiteral("Quorvel_") + localeName;
    const QString installed =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(install_layout::TranslationsDir);
    // Installed after Qt's translator and therefore asked first, since Qt searches the latest
    // installed translator before earlier ones.
    if (programTranslator.load(programName) || programTranslator.load(programName, installed))
        QCoreApplication::installTranslator(&programTranslator);
    else if (!localeName.contains(QStringLiteral("en_")))
        LogMessage(Warning, "Cannot load message translation for locale \"%s\".",
                   localeName.toLocal8Bit().constData())
            .send();
}
