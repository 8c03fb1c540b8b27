// "--version" shows the About dialog before the window is shown; the rest of
// the command line is tested on the whole program (ProgramTest).

#include <QTest>

#include <gtest/gtest.h>

#include "AboutDialog.h"
#include "CommandLine.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "Pelvar_TestGui.h"
#include "logging/LogMessage.h"

namespace {

TEST(CommandLine, VersionShowsTheAboutDialogEachTimeWhileTheWindowIsHidden)
{
    Pelvar_TestGui window;
    logCapture().clear();
    int dialogsOverHiddenWindow = 0;
    const ModalAnswer answer([&](QWidget *modal) {
        if (qobject_cast<AboutDialog *>(modal) && modal->parentWidget() == &window && !window.isVisible())
            ++dialogsOverHiddenWindow;
        // The first dialog stays open past the self-check's 500 ms, which
        // runs meanwhile.
        if (dialogsOverHiddenWindow == 1) {
            EXPECT_TRUE(QTest::qWaitFor([] { return logCapture().lines().size() >= 3; }, 5000));
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });

    const char *arguments[] = {"quorvel", "--version", "--version"};
    QString locale = QStringLiteral("de_DE");
    processCommandLine(3, const_cast<char **>(arguments), window, locale);

    EXPECT_EQ(dialogsOverHiddenWindow, 2);
    EXPECT_EQ(locale, QStringLiteral("de_DE"));
    const std::vector<CapturedLine> expected = {
        {Debug, "Command line argument --version."},
        {Info, "-------Self-check started.-------"},
        {Info, "-------End of self-check summary-------."},
        {Debug, "Command line argument --version."},
    };
    EXPECT_EQ(logCapture().lines(), expected);
}

}  // namespace
