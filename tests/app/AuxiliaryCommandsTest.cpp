// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration-file check, the self-check and the user-manual command.

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ConfigurationFixture.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "logging/LogMessage.h"

namespace {

TEST_F(Configuration, ReadableFileGivesNoLineWhateverItHolds)
{
    for (const QString &path : {createFile("empty.conf"), createFile("some.conf", "key=value\n\0\xff"),
                                createFile(QStringLiteral("Einstellungen-\u00e4\u00df.conf"), "x")})
        window.checkConfigurationFile(path);
    // The capture is not cleared between the files, so a line about any of the three fails this
    // comparison.
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector<CapturedLine>{});
}

TEST_F(Configuration, UnopenableFileGivesOneErrorLineWithThePathAsGiven)
{
    const QString missing = directory.filePath("missing.conf");
    const QString relative = QStringLiteral("no/such/dir/a.conf");
    // Taken as a printf format, this name would reach the log altered; the expected line holds it
    // unchanged.
    const QString directives = directory.filePath("%s%n%x.conf");
    const QString aDirectory = directory.path();
    for (const QString &path : {missing, relative, directives, aDirectory}) {
        // Cleared for each path, so the comparison below demands exactly one line from each check,
        // not a total of four.
        logCapture().clear();
        window.checkConfigurationFile(path);
        EXPECT_EQ(linesBesidesSelfCheck(), std::vector{configurationError(path)}) << path.toStdString();
    }
}

TEST_F(Configuration, CancelledDialogDoesNothing)
{
    // Set up before the slot is invoked, because the dialog's own event loop is what lets the
    // answer run while the call below has not yet returned.
    const ModalAnswer answer([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    QMetaObject::invokeMethod(&window, "slotConfiguration");
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector<CapturedLine>{});
}

const std::vector<CapturedLine> SelfCheckLines = {
    {Info, "-------Self-check started.-------"},
    {Info, "-------End of self-check summary-------."},
};

TEST(SelfCheck, EachRunWritesItsTwoLines)
{
    Pelvar_TestGui window;
    // The start-up run, 500 ms after construction.
    logCapture().clear();
    // Waiting runs the event loop, without which the window's timer could not fire; the 5 s limit
    // is ten times the 500 ms delay.
    ASSERT_TRUE(QTest::qWaitFor([] { return logCapture().lines().size() >= 2; }, 5000));
    EXPECT_EQ(logCapture().lines(), SelfCheckLines);

    logCapture().clear();
    // The triggered run is compared at once, with no wait, so both lines must be written before
    // trigger() returns.
    window.findChild<QAction *>(QStringLiteral("actionSelf_check"))->trigger();
    EXPECT_EQ(logCapture().lines(), SelfCheckLines);
}

TEST(UserManual, MissingManualShowsTheWarningAndLogsNothing)
{
    // The test program's directory holds no Doc/Quorvel.pdf.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/Doc/Quorvel.pdf"));
    Pelvar_TestGui window;
    logCapture().clear();
    // Declared before the answer, which writes to it through a reference, and so destroyed after
    // it.
    SeenMessageBox seen;
    const ModalAnswer answer(clickMessageBoxButton(QMessageBox::Ok, seen));
    QMetaObject::invokeMethod(&window, "slotTriggered_UMA");
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(seen.title, QStringLiteral("Quorvel"));
    EXPECT_EQ(seen.text, QStringLiteral("The pdf file with User Manual cannot be found!"));
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector<CapturedLine>{});
}

}  // namespace
