// SPDX-License-Identifier: GPL-3.0-or-later
// The user manual: rendered beside the program, and opened from below the
// program's directory whatever the working directory. This test program runs
// from a directory that holds a copy of the manual in Doc/.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "UrlRecorder.h"

namespace {

TEST(UserManual, IsAPdfWithItsPagesAndScreenshots)
{
    QFile manual(QStringLiteral(QUORVEL_MANUAL));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << QUORVEL_MANUAL;
    const QByteArray pdf = manual.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("/Type /Pages\\b.*?/Count (\\d+)"),
                                                             QRegularExpression::DotMatchesEverythingOption)
                                              .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GE(pages.captured(1).toInt(), 4);
    // The main window, a picture at 400 %, the status bar at the window's
    // smallest width, the picture figures window, the About dialog, the
    // frame statistics window and quorvel-check's run report.
    EXPECT_EQ(pdf.count("/Subtype /Image"), 7);
}

TEST(UserManual, OpensFromTheProgramsDirectoryNotTheWorkingDirectory)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    Pelvar_TestGui window;
    const ModalAnswer noWarning([](QWidget *modal) { modal->close(); });
    QMetaObject::invokeMethod(&window, "slotTriggered_UMA");

    QDir::setCurrent(previous);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(noWarning.answered(), 0);
    EXPECT_EQ(recorder.urls,
              QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/Doc/Quorvel.pdf")});
}

}  // namespace
