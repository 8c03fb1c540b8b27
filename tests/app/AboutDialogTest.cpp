// SPDX-License-Identifier: GPL-3.0-or-later
// The About dialog: fixed texts, version lines, size, and the ways it closes.

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "AboutDialog.h"
#include "LoggingSetup.h"
#include "ModalAnswer.h"
#include "logging/LogMessage.h"
#include "Pelvar_TestGui.h"

namespace {

// Opens the About dialog, alone or from the main window, and checks what an operator sees and how
// it closes. Widgets are found by object name, so renaming one in the form breaks these tests; a
// missing label yields a placeholder text that shows up in the failed comparison. Closing is
// observed through the finished signal, whose argument tells rejection from acceptance. The log
// folder test changes the process's working folder and sets up logging, so it puts the folder back
// at its end.
QString labelText(const QWidget &dialog, const char *name)
{
    const QLabel *label = dialog.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

TEST(AboutDialog, ShowsVersionBuildAndBothQtVersions)
{
    const AboutDialog dialog(nullptr);
    EXPECT_EQ(labelText(dialog, "label_versionBuild"), QStringLiteral("Version 0.13, build 20200214."));
    // qVersion() is the library loaded at run time and QT_VERSION_STR the headers compiled
    // against; the two may differ.
    EXPECT_EQ(labelText(dialog, "label_QtVersion"),
              QStringLiteral("Running on Qt version %1, built against version %2.")
                  .arg(QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR)));
    EXPECT_EQ(labelText(dialog, "label_iniFile"), QStringLiteral("Setting loaded from file."));
    // Nothing may follow the full stop while no log folder is set up; after setupLogging the path
    // is expected on a second line.
    EXPECT_EQ(labelText(dialog, "label_logFile"), QStringLiteral("Logging into directory."));
    EXPECT_EQ(labelText(dialog, "Lbl_Sendrik"), QStringLiteral("Sendrik"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sendrik"));
}

// Under a name outside the ANSI code page too: the line is where an
// operator looks for the log.
TEST(AboutDialog, NamesTheFolderTheLogIsWrittenIn)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString before = QDir::currentPath();
    // Named relative to the working folder, as the window's "log" is.
    ASSERT_TRUE(QDir::setCurrent(temporary.path()));
    // Mixes a Polish letter, a space and two Chinese characters, and is passed on as UTF-8.
    const QString folder = QStringLiteral("\u0141ukasz \u6e2c\u8a66/log");
    ASSERT_TRUE(setupLogging(folder.toUtf8().constData(), Debug));
    const AboutDialog dialog(nullptr);
    // The folder was given as a relative name, but the label must show the full path, with the
    // platform's own separators.
    EXPECT_EQ(labelText(dialog, "label_logFile"),
              QStringLiteral("Logging into directory.\n") + QDir::toNativeSeparators(temporary.filePath(folder)));
    // Restored before the temporary folder is removed on leaving the test; Windows refuses to
    // delete a process's current folder.
    QDir::setCurrent(before);
}

TEST(AboutDialog, CannotBeResizedAndShowsItsPictures)
{
    const AboutDialog dialog(nullptr);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(dialog.size(), QSize(542, 411));
    EXPECT_EQ(dialog.minimumSize(), QSize(542, 411));
    EXPECT_EQ(dialog.maximumSize(), QSize(542, 411));
    for (const char *name : {"pushButtonLogoMorvane", "Btn_IconSendrik"}) {
        const QPushButton *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // A picture that failed to load leaves a null pixmap, although the button itself exists.
        EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << name;
        EXPECT_EQ(button->iconSize(), QSize(198, 79)) << name;
    }
    const QPushButton *close = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_close"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(close->geometry(), QRect(230, 370, 90, 31));
}

TEST(AboutDialog, PicturesAndLinkOpenNothingCloseButtonRejects)
{
    AboutDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);

    for (const char *name : {"pushButtonLogoMorvane", "Btn_IconSendrik"})
        dialog.findChild<QPushButton *>(QLatin1String(name))->click();
    QLabel *url = dialog.findChild<QLabel *>(QStringLiteral("label_url"));
    EXPECT_FALSE(url->openExternalLinks());
    // Aims 20 pixels in from the left at mid-height, where the link's text should be, since a
    // click beside the text would prove nothing.
    QTest::mouseClick(url, Qt::LeftButton, {}, QPoint(20, url->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 0);

    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    EXPECT_FALSE(dialog.isVisible());
    // Must stop the test when no signal came, because the next line reads the first one.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

TEST(AboutDialog, CloseSlotAccepts)
{
    AboutDialog dialog(nullptr);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Called by name through the meta-object, which also reaches a slot that is not public. Unlike
    // the close button, which rejects, this slot must accept.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "slotClicked_close"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
}

TEST(AboutDialog, AboutCommandRunsTheDialogModallyAndDeletesIt)
{
    Pelvar_TestGui window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool wasModalChildOfWindow = false;
    // Must exist before the action is triggered, since the modal dialog holds up trigger() until
    // it is closed. Escape in the callback is what lets it return.
    const ModalAnswer answer([&](QWidget *modal) {
        wasModalChildOfWindow = qobject_cast<AboutDialog *>(modal) && modal->parentWidget() == &window;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    window.findChild<QAction *>(QStringLiteral("actionAbout"))->trigger();
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_TRUE(wasModalChildOfWindow);
    // No dialog may remain as a child of the window, or each use of the command would add another.
    EXPECT_EQ(window.findChild<AboutDialog *>(), nullptr);
}

}  // namespace
