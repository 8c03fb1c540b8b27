// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A menu entry of the program's own: an action owned by owner, named (for
// the tests), with its keys, at the end of menu. Its text is set with the
// language.

#include <QKeySequence>
#include <QList>

class QAction;
class QMenu;
class QObject;

QAction *addNamedAction(QObject *owner, QMenu *menu, const char *name, const QList<QKeySequence> &keys);
