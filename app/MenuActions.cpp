// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuActions.h"

#include <QAction>
#include <QMenu>

// Creates the action as a child of owner, which deletes it; the menu lists it without owning it.
QAction *addNamedAction(QObject *owner, QMenu *menu, const char *name, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    menu->addAction(action);
    return action;
}
