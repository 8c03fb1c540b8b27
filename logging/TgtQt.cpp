// SPDX-License-Identifier: GPL-3.0-or-later
#include "TgtQt.h"

TgtQt::TgtQt(int32_t level, QObject *parent) : QObject(parent), MessageTarget(level) {}

TgtQt::~TgtQt()
{
    // Before the QObject part goes, so that no sender emits on a dying object.
    retire();
}

void TgtQt::outputMessage(int level, const char *line)
{
    // Every byte becomes the character of the same code.
    if (level <= this->level.load(std::memory_order_relaxed))
        emit logMsgAdded(QString::fromLatin1(line));
}
