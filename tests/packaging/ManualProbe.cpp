// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the main window's user-manual command and prints the file it opened;
// when the command shows its warning box instead, prints the box's text on
// standard error and ends with 1. The package test places this program
// beside the installed one, so that the command looks where the installed
// program looks.

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include "Pelvar_TestGui.h"
#include "UrlRecorder.h"

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");

    Pelvar_TestGui window;
    QString warning;
    // Runs inside the warning box's own event loop, if the box comes.
    QTimer::singleShot(0, &application, [&warning] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->close();
        }
    });
    QMetaObject::invokeMethod(&window, "slotTriggered_UMA");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    for (const QUrl &url : recorder.urls)
        std::printf("%s\n", url.toLocalFile().toLocal8Bit().constData());
    if (!warning.isEmpty())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    return recorder.urls.isEmpty() ? 1 : 0;
}
