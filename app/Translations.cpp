#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "logging/LogMessage.h"

void loadTranslations(const QString &localeName, QTranslator &qtTranslator, QTranslator &programTranslator)
{
    if (localeName.isEmpty())
        return;

    const QString qtName = QStringLiteral("qt_") + localeName;
    if (qtTranslator.load(qtName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) || qtTranslator.load(qtName))
        QCoreApplication::installTranslator(&qtTranslator);

    // Looked for in the working directory.
    if (programTranslator.load(QStringLiteral("Quorvel_") + localeName))
        QCoreApplication::installTranslator(&programTranslator);
    else if (!localeName.contains(QStringLiteral("en_")))
        LogMessage(Warning, "Cannot load message translation for locale \"%s\".",
                   localeName.toLocal8Bit().constData())
            .send();
}
