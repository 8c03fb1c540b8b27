// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program started as a process on the offscreen platform, with a
// table of command lines, each checked against the log file it writes.
// The program is ended as a user's session would end it: SIGTERM, which
// closes its window, after which it must exit with 0.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "logging/LogMessage.h"

namespace {

using namespace std::chrono_literals;

constexpr auto StartupTimeout = 60s;  // a sanitizer build starts slowly
constexpr auto PollInterval = 10ms;

// The self-check runs in the event loop, after the translations are loaded,
// so its lines come in the language chosen.
const std::vector<CapturedLine> SelfCheckLines = {
    {Info, "-------Self-check started.-------"},
    {Info, "-------End of self-check summary-------."},
};
const std::vector<CapturedLine> GermanSelfCheckLines = {
    {Info, "-------Selbsttest gestartet.-------"},
    {Info, "-------Ende der Selbsttest-Zusammenfassung-------."},
};

struct ProgramCase {
    const char *name;
    std::vector<std::string> arguments;
    std::vector<CapturedLine> expected;  // between the Qt version line and the self-check
    const char *locale = "en_GB.UTF-8";  // the system's, through LC_ALL
    std::vector<std::string> files = {};  // created in the working directory first
    bool germanTranslation = false;      // Quorvel_de.qm in the working directory
    bool logDirectoryBlocked = false;    // a plain file named "log" is in the way
};

void PrintTo(const ProgramCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string readFile(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The program's own lines: letter and text, without the log file's header.
std::vector<CapturedLine> programLines(const std::string &log)
{
    static const QRegularExpression line(QStringLiteral(
        "^([FSEWITDP-]) \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}  (.*)$"));
    std::vector<CapturedLine> lines;
    std::istringstream in(log);
    for (std::string text; std::getline(in, text);) {
        // Latin-1 keeps every byte of the line as one character.
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        if (!match.hasMatch())
            continue;
        const std::string body = match.captured(2).toLatin1().toStdString();
        if (!body.starts_with("LogFile: "))
            lines.push_back({int(std::string_view("FSEWITDP-").find(match.captured(1).at(0).toLatin1())), body});
    }
    return lines;
}

class Program : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        ASSERT_TRUE(QDir(directory.path()).mkpath("tmp"));
        ASSERT_TRUE(QDir(directory.path()).mkpath("run"));
    }

    // Starts the program in the test's directory; false when it could not.
    bool start(const ProgramCase &c)
    {
        std::vector<std::string> environment = {
            "QT_QPA_PLATFORM=offscreen",
            std::string("LC_ALL=") + c.locale,
            "HOME=" + directory.path().toStdString(),
            "TMPDIR=" + directory.filePath("tmp").toStdString(),
            "XDG_RUNTIME_DIR=" + directory.filePath("run").toStdString(),
        };
        for (const char *passed : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char *value = std::getenv(passed))
                environment.push_back(std::string(passed) + "=" + value);

        std::vector<std::string> arguments = {QUORVEL_PROGRAM};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv, envp;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, directory.path().toLocal8Bit().constData());
        const std::string output = directory.filePath("output.txt").toStdString();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return error == 0;
    }

    // The log once the self-check has run, which happens in the event loop.
    std::string waitForLine(const QString &logPath, const std::string &lastLine)
    {
        const auto deadline = std::chrono::steady_clock::now() + StartupTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string log = readFile(logPath);
            if (log.find(lastLine) != std::string::npos)
                return log;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return log;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        return {};
    }

    // This user's folder below TMPDIR, where the log falls back to.
    QString ownTemporaryFolder() const
    {
        return directory.filePath(QStringLiteral("tmp/quorvel-%1").arg(::geteuid()));
    }

    // The exit status of a program that ends by itself; -1 when it is still
    // running after the bound.
    int waitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + StartupTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        return -1;
    }

    // Ends the program the way a session does; its exit status.
    int terminate()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            pid = -1;
        }
        return status;
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    QTemporaryDir directory;
    pid_t pid = -1;
    int status = -1;
};

TEST_P(Program, LogsItsCommandLineAndEndsWithZero)
{
    const ProgramCase &c = GetParam();
    for (const std::string &name : c.files) {
        QFile file(directory.filePath(QString::fromStdString(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    if (c.germanTranslation) {
        ASSERT_TRUE(QFile::copy(QUORVEL_TRANSLATIONS_DIR "/Quorvel_de.qm", directory.filePath("Quorvel_de.qm")));
    }
    const std::vector<CapturedLine> &selfCheck = c.germanTranslation ? GermanSelfCheckLines : SelfCheckLines;
    // Where the directory cannot be made, the log goes to this user's folder
    // in the temporary one.
    const QString logDirectory = c.logDirectoryBlocked ? ownTemporaryFolder() : directory.filePath("log");
    if (c.logDirectoryBlocked) {
        QFile blocker(directory.filePath("log"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    ASSERT_TRUE(start(c));
    const std::string log = waitForLine(logDirectory + "/Pelvar_GUI00.log", selfCheck.back().text);
    const int exitStatus = terminate();
    ASSERT_TRUE(WIFEXITED(exitStatus)) << "status " << exitStatus << "\n"
                                       << readFile(directory.filePath("output.txt"));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);

    std::vector<CapturedLine> expected = {
        {Info, std::string("Running on Qt version ") + qVersion() + ", built against version " + QT_VERSION_STR + "."}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    expected.insert(expected.end(), selfCheck.begin(), selfCheck.end());
    EXPECT_EQ(programLines(log), expected) << log;
}

// The log directory cannot be made and this user's temporary folder is a
// link planted by someone else (XDG_RUNTIME_DIR is no private folder here):
// the window does not open, it says why and ends as a failed start.
TEST_F(Program, WithoutAnyPlaceForTheLogSaysSoAndEndsWithOne)
{
    QFile blocker(directory.filePath("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(directory.path()).mkpath("elsewhere"));
    ASSERT_TRUE(QFile::link(directory.filePath("elsewhere"), ownTemporaryFolder()));

    ASSERT_TRUE(start(ProgramCase{"NoPlaceForTheLog", {}, {}}));
    const int exitStatus = waitForEnd();
    const std::string output = readFile(directory.filePath("output.txt"));
    ASSERT_TRUE(WIFEXITED(exitStatus)) << "status " << exitStatus << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(exitStatus), 1);
    EXPECT_NE(output.find("quorvel: LogFile: the log cannot be written anywhere: directory \""), std::string::npos)
        << output;
    EXPECT_TRUE(QDir(directory.filePath("elsewhere")).isEmpty());
}

CapturedLine argumentLine(const std::string &argument)
{
    return {Debug, "Command line argument " + argument + "."};
}

CapturedLine configurationError(const std::string &path)
{
    return {Error, "Cannot open configuration file: '" + path + "'"};
}

CapturedLine translationWarning(const std::string &locale)
{
    return {Warning, "Cannot load message translation for locale \"" + locale + "\"."};
}

// A line cut to the room a formatted log line has.
std::string longArgument(LogPrefixLength + 3000, 'A');
std::string cutArgumentLine = ("Command line argument " + longArgument).substr(0, LogLineBufferSize - 5 - LogPrefixLength);

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Program,
    ::testing::Values(
        ProgramCase{"NoArguments", {}, {}},
        ProgramCase{"ConfigLastIsIgnored", {"-c"}, {argumentLine("-c")}},
        ProgramCase{"ConfigFileMissing", {"--config", "missing.conf"},
                    {argumentLine("--config"), configurationError("missing.conf")}},
        ProgramCase{"ConfigFileReadable", {"-c", "present.conf"}, {argumentLine("-c")}, "en_GB.UTF-8",
                    {"present.conf"}},
        ProgramCase{"ConfigFileNamedInTheLocalEncoding", {"-c", "Einstellungen-\xc3\xa4.conf"},
                    {argumentLine("-c")}, "en_GB.UTF-8", {"Einstellungen-\xc3\xa4.conf"}},
        ProgramCase{"EmptyLocaleLoadsNothing", {"-L", ""}, {argumentLine("-L")}},
        ProgramCase{"LocaleEnWarns", {"-L", "en"}, {argumentLine("-L"), translationWarning("en")}},
        ProgramCase{"LocaleEnGbDoesNotWarn", {"-L", "en_GB"}, {argumentLine("-L")}},
        ProgramCase{"GermanFound", {"-L", "de_DE"}, {argumentLine("-L")}, "en_GB.UTF-8", {}, true},
        ProgramCase{"GermanMissing", {"-L", "de_DE"}, {argumentLine("-L"), translationWarning("de_DE")}},
        ProgramCase{"LaterLocaleWins", {"-L", "en", "-L", "en_GB"}, {argumentLine("-L"), argumentLine("-L")}},
        ProgramCase{"SystemLocaleWithoutTranslationWarns", {}, {translationWarning("fr_FR")}, "fr_FR.UTF-8"},
        ProgramCase{"EqualsFormIsNoOption", {"--config=file.cfg"}, {argumentLine("--config=file.cfg")}},
        ProgramCase{"OtherCaseIsNoOption", {"--Config", "file.cfg"},
                    {argumentLine("--Config"), argumentLine("file.cfg")}},
        ProgramCase{"ConfigValueIsNotAnOption", {"-c", "-L"}, {argumentLine("-c"), configurationError("-L")}},
        ProgramCase{"TwoConfigsInOrder", {"-c", "a.cfg", "-c", "b.cfg"},
                    {argumentLine("-c"), configurationError("a.cfg"), argumentLine("-c"),
                     configurationError("b.cfg")}},
        ProgramCase{"AnyArgumentBytes", {"\xff\xfe\x01", "%s%n%x", "", "\t"},
                    // A control character is escaped; other bytes go as they are.
                    {argumentLine("\xff\xfe\\x01"), argumentLine("%s%n%x"), argumentLine(""), argumentLine("\t")}},
        ProgramCase{"OverlongArgumentIsCut", {longArgument}, {{Debug, cutArgumentLine}}},
        ProgramCase{"LogDirectoryCannotBeCreated", {"-L", "en"}, {argumentLine("-L"), translationWarning("en")},
                    "en_GB.UTF-8", {}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
