// SPDX-License-Identifier: GPL-3.0-or-later
// "--version" shows the About dialog before the window is shown; the rest of
// the command line is tested on the whole program (ProgramTest).

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

#include "AboutDialog.h"
#include "CommandLine.h"
#include "CommandLineOptions.h"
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
        // A dialog counts only if it is an AboutDialog whose parent is this window and the window
        // is still hidden; another one is closed below uncounted, and the total of 2 is missed.
        if (qobject_cast<AboutDialog *>(modal) && modal->parentWidget() == &window && !window.isVisible())
            ++dialogsOverHiddenWindow;
        // The first dialog stays open past the self-check's 500 ms, which
        // runs meanwhile.
        if (dialogsOverHiddenWindow == 1) {
            // Three lines: the first argument's own and the self-check's two. The second dialog
            // finds the count at 2 and does not wait.
            EXPECT_TRUE(QTest::qWaitFor([] { return logCapture().lines().size() >= 3; }, 5000));
        }
        // Escape rejects the dialog, which lets processCommandLine go on to the next argument.
        QTest::keyClick(modal, Qt::Key_Escape);
    });

    const char *arguments[] = {"quorvel", "--version", "--version"};
    QString locale = QStringLiteral("de_DE");
    processCommandLine(3, const_cast<char **>(arguments), window, locale);

    EXPECT_EQ(dialogsOverHiddenWindow, 2);
    // No -L was given, so the caller's value must come back unchanged.
    EXPECT_EQ(locale, QStringLiteral("de_DE"));
    // The self-check's lines stand between those of the two arguments, which shows that the second
    // argument is logged only after the first dialog has closed.
    const std::vector<CapturedLine> expected = {
        {Debug, "Command line argument --version."},
        {Info, "-------Self-check started.-------"},
        {Info, "-------End of self-check summary-------."},
        {Debug, "Command line argument --version."},
    };
    EXPECT_EQ(logCapture().lines(), expected);
}

struct StepsCase {
    std::vector<const char *> arguments;  // argv[0] left out
    std::vector<std::pair<CommandLineStep::Kind, std::string>> steps;
};

TEST(CommandLineSteps, FollowTheArgumentsInOrder)
{
    using S = CommandLineStep;
    // An option with a value takes the next argument whatever it looks like: after -c, -L is a
    // file name, and after -L an empty string is a locale. A -c with nothing after it gives only
    // its log step, as do --Config and --config=x, since options are matched whole and by case.
    const StepsCase cases[] = {
        {{}, {}},
        {{"-c"}, {{S::LogArgument, "-c"}}},
        {{"--config", "a.conf", "-c", "-L"},
         {{S::LogArgument, "--config"}, {S::ConfigurationFile, "a.conf"}, {S::LogArgument, "-c"},
          {S::ConfigurationFile, "-L"}}},
        {{"-L", "", "--version", "--Config", "--config=x"},
         {{S::LogArgument, "-L"}, {S::Locale, ""}, {S::LogArgument, "--version"}, {S::AboutDialog, ""},
          {S::LogArgument, "--Config"}, {S::LogArgument, "--config=x"}}},
    };
    for (const StepsCase &c : cases) {
        std::vector<const char *> argv{"quorvel"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::pair<S::Kind, std::string>> steps;
        for (const S &step : commandLineSteps(int(argv.size()), argv.data()))
            steps.emplace_back(step.kind, std::string(step.text));
        // The cases have 0, 1, 4 and 5 arguments, so the count tells which one failed.
        EXPECT_EQ(steps, c.steps) << c.arguments.size() << " arguments";
    }
}

// A name outside the ANSI code page, as the program's arguments give it
// (UTF-8): the file is found.
TEST(CommandLine, ConfigurationFileNameOutsideTheAnsiCodePageIsFound)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString name = directory.filePath(QStringLiteral("\u0141ukasz-\u6e2c\u8a66.conf"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    Pelvar_TestGui window;
    logCapture().clear();

    // Kept in a variable because the argument array points into it until processCommandLine
    // returns.
    const QByteArray bytes = name.toUtf8();
    const char *arguments[] = {"quorvel", "-c", bytes.constData()};
    QString locale;
    processCommandLine(3, const_cast<char **>(arguments), window, locale);

    // A file that could not be opened would add an error line after this one.
    const std::vector<CapturedLine> expected = {{Debug, "Command line argument -c."}};
    EXPECT_EQ(linesBesidesSelfCheck(), expected);
}

}  // namespace
