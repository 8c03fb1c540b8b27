// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stands in for the desktop's opener of a URL scheme: records each URL that
// QDesktopServices::openUrl hands it (install with setUrlHandler).

#include <QList>
#include <QObject>
#include <QUrl>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
