// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Log target that re-emits every line it accepts as a Qt signal; receivers on
// other threads get it through Qt's queued delivery.

#include "MessageTarget.h"

#include <QObject>
#include <QString>

class TgtQt : public QObject, public MessageTarget {
    Q_OBJECT
public:
    explicit TgtQt(int32_t level, QObject *parent = nullptr);
    ~TgtQt() override;

    void outputMessage(int level, const char *line) override;

signals:
    void logMsgAdded(QString msg);
};

extern TgtQt qtTarget;
