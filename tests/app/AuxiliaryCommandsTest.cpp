// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration-file check, the self-check and the user-manual command.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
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
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector<CapturedLine>{});
}

TEST_F(Configuration, UnopenableFileGivesOneErrorLineWithThePathAsGiven)
{
    const QString missing = directory.filePath("missing.conf");
    const QString relative = QStringLiteral("no/such/dir/a.conf");
    const QString directives = directory.filePath("%s%n%x.conf");
    const QString aDirectory = directory.path();
    for (const QString &path : {missing, relative, directives, aDirectory}) {
        logCapture().clear();
        window.checkConfigurationFile(path);
        EXPECT_EQ(linesBesidesSelfCheck(), std::vector{configurationError(path)}) << path.toStdString();
    }
}

TEST_F(Configuration, NameFromTheDialogIsTrimmed)
{
    // Only the blank-padded name exists, so the trimmed one cannot be opened
    // and its error line shows that the name was trimmed.
    createFile(QStringLiteral("chosen.conf  "));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(directory.path()));
    QString caption, filter;
    const ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        filter = dialog->nameFilters().join(';');
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("chosen.conf  "));
        static_cast<QDialog *>(dialog)->accept();
    });
    QMetaObject::invokeMethod(&window, "slotConfiguration");
    QDir::setCurrent(previous);

    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(caption, QStringLiteral("Open configuration file"));
    EXPECT_EQ(filter, QStringLiteral("Configuration File (*.conf)"));
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector{configurationError(directory.filePath("chosen.conf"))});
}

TEST_F(Configuration, CancelledDialogDoesNothing)
{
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
    ASSERT_TRUE(QTest::qWaitFor([] { return logCapture().lines().size() >= 2; }, 5000));
    EXPECT_EQ(logCapture().lines(), SelfCheckLines);

    logCapture().clear();
    window.findChild<QAction *>(QStringLiteral("actionSelf_check"))->trigger();
    EXPECT_EQ(logCapture().lines(), SelfCheckLines);
}

TEST(UserManual, MissingManualShowsTheWarningAndLogsNothing)
{
    // The test program's directory holds no Doc/Quorvel.pdf.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/Doc/Quorvel.pdf"));
    Pelvar_TestGui window;
    logCapture().clear();
    SeenMessageBox seen;
    const ModalAnswer answer(clickMessageBoxButton(QMessageBox::Ok, seen));
    QMetaObject::invokeMethod(&window, "slotTriggered_UMA");
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(seen.title, QStringLiteral("Quorvel"));
    EXPECT_EQ(seen.text, QStringLiteral("The pdf file with User Manual cannot be found!"));
    EXPECT_EQ(linesBesidesSelfCheck(), std::vector<CapturedLine>{});
}

}  // namespace
