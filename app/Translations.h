// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own messages and the program's, for a locale name such as "de_DE".

#include <QString>

class QTranslator;

// Loads and installs both translators; they must stay alive, and so
// installed, until the event loop has returned. Nothing is loaded for an
// empty name. The program's translation is looked for in the working
// directory, then in the installed translations folder. A missing program
// translation is a warning in the log unless the name holds "en_" (English is
// the program's own language).
void loadTranslations(const QString &localeName, QTranslator &qtTranslator, QTranslator &programTranslator);
