// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package made from this build: built once with CPack, unpacked
// into a scratch root with dpkg-deb, checked by Debian's tools, and its
// programs run from there, from a working directory outside the build tree.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

constexpr auto StartupTimeout = 60s;
constexpr auto PollInterval = 10ms;

struct Finished {
    int exitCode = -1;
    bool crashed = true;
    QString output;  // standard output
    QString errors;  // standard error

    // Both, for a failure's message.
    std::string all() const { return (output + errors).toStdString(); }
};

// Runs a program to its end; the environment is the test's plus additions.
Finished run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {},
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted(-1)) {
        finished.errors = program + QLatin1String(": ") + process.errorString();
        return finished;
    }
    process.waitForFinished(-1);
    finished.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    finished.errors = QString::fromLocal8Bit(process.readAllStandardError());
    finished.crashed = process.exitStatus() == QProcess::CrashExit;
    finished.exitCode = process.exitCode();
    return finished;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The package and its unpacked tree, made once for all tests.
class Package {
public:
    Package()
    {
        if (!scratch_.isValid()) {
            failure_ = QStringLiteral("no scratch directory");
            return;
        }
        const QString out = scratch_.filePath(QStringLiteral("out"));
        // CPack reads the configuration this build wrote and installs the
        // build's files as they are: nothing is built again.
        const Finished cpack = run(QStringLiteral(CPACK_PROGRAM),
                                   {QStringLiteral("--config"), QStringLiteral(QUORVEL_BUILD_DIR "/CPackConfig.cmake"),
                                    QStringLiteral("-B"), out});
        if (cpack.crashed || cpack.exitCode != 0) {
            failure_ = QStringLiteral("cpack failed:\n") + cpack.output + cpack.errors;
            return;
        }
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        const QStringList ddebs = QDir(out).entryList({QStringLiteral("*.ddeb")}, QDir::Files);
        if (debs.size() != 1 || ddebs.size() != 1) {
            failure_ = QStringLiteral("expected one .deb and one .ddeb, found: ") + (debs + ddebs).join(' ');
            return;
        }
        deb_ = QDir(out).filePath(debs.first());
        ddeb_ = QDir(out).filePath(ddebs.first());
        root_ = scratch_.filePath(QStringLiteral("root"));
        const Finished unpack = run(QStringLiteral(DPKG_DEB_PROGRAM), {QStringLiteral("-x"), deb_, root_});
        if (unpack.crashed || unpack.exitCode != 0)
            failure_ = QStringLiteral("dpkg-deb -x failed:\n") + unpack.output + unpack.errors;
    }

    const QString &failure() const { return failure_; }
    const QString &deb() const { return deb_; }
    const QString &ddeb() const { return ddeb_; }
    // A path inside the unpacked package, e.g. "usr/bin/quorvel".
    QString path(const QString &relative) const { return root_ + QLatin1Char('/') + relative; }
    // A directory of the scratch area, made on first use, only for its user.
    QString directory(const QString &name) const
    {
        const QString path = scratch_.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private:
    QTemporaryDir scratch_;
    QString failure_;
    QString deb_;
    QString ddeb_;
    QString root_;
};

// Paths inside the package, as installed below /usr.
const QString Bin = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_BINDIR);
const QString PrivateLib = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_PRIVATE_LIBDIR);
const QString Translations = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_TRANSLATIONSDIR);
const QString Doc = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_DOCDIR);
const QString Share = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_DATADIR);
const QString Man = QStringLiteral(QUORVEL_PACKAGE_PREFIX "/" QUORVEL_MANDIR);

class InstalledPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { package = std::make_unique<Package>(); }
    static void TearDownTestSuite() { package.reset(); }

    void SetUp() override { ASSERT_TRUE(package->failure().isEmpty()) << package->failure().toStdString(); }

    // The environment of a user's shell, with the scratch area as home.
    static QProcessEnvironment userEnvironment()
    {
        QProcessEnvironment environment;
        for (const char *passed : {"PATH", "LANG"})
            if (qEnvironmentVariableIsSet(passed))
                environment.insert(QLatin1String(passed), qEnvironmentVariable(passed));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
        environment.insert(QStringLiteral("HOME"), package->directory(QStringLiteral("home")));
        environment.insert(QStringLiteral("TMPDIR"), package->directory(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), package->directory(QStringLiteral("run")));
        return environment;
    }

    // HUDAQ_LIBRARY pointing at the simulated card of the package.
    static QProcessEnvironment simulatedCardEnvironment()
    {
        QProcessEnvironment environment = userEnvironment();
        environment.insert(QStringLiteral("HUDAQ_LIBRARY"), package->path(PrivateLib + "/libhudaq_sim.so"));
        return environment;
    }

    // Runs one of the package's programs (in usr/bin) to its end, from a
    // working directory of the test's own.
    static Finished runInstalled(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment = simulatedCardEnvironment())
    {
        return run(package->path(Bin + QLatin1Char('/') + program), arguments, workingDirectory(), environment);
    }

    static QString workingDirectory()
    {
        const QString name = QStringLiteral("work-") +
                             QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        return package->directory(name);
    }

    static std::unique_ptr<Package> package;
};

std::unique_ptr<Package> InstalledPackage::package;

// The window program started in the background; ended by the test.
class RunningProgram {
public:
    RunningProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                   const QProcessEnvironment &environment)
        : logPath_(workingDirectory + QStringLiteral("/log/Pelvar_GUI00.log"))
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(workingDirectory);
        process_.start(program, arguments);
    }
    ~RunningProgram()
    {
        process_.kill();
        process_.waitForFinished(-1);
    }

    // The log once it holds one of the texts, or what it holds when the
    // program ended first or the start-up time ran out.
    QString waitForLog(const QStringList &texts)
    {
        const auto deadline = std::chrono::steady_clock::now() + StartupTimeout;
        QString log;
        while (std::chrono::steady_clock::now() < deadline) {
            log = readText(logPath_);
            if (process_.state() == QProcess::NotRunning)
                return log;
            for (const QString &text : texts)
                if (log.contains(text))
                    return log;
            process_.waitForFinished(int(PollInterval.count()));
        }
        return log;
    }

    // Sends SIGTERM, as a session's end does, and waits for the end.
    QProcess &terminate()
    {
        ::kill(pid_t(process_.processId()), SIGTERM);
        process_.waitForFinished(-1);
        return process_;
    }

private:
    QProcess process_;
    QString logPath_;
};

TEST_F(InstalledPackage, HoldsEveryFileAUserRunsOrReads)
{
    const QString files[] = {
        Bin + "/quorvel",
        Bin + "/quorvel-check",
        Bin + "/quorvel-conformance",
        PrivateLib + "/libhudaq_sim.so",
        PrivateLib + "/quorvel-crashwalk",
        Translations + "/Quorvel_de.qm",
        Doc + "/Quorvel.pdf",
        Doc + "/copyright",
        Doc + "/changelog.Debian.gz",
        Doc + "/examples/prometheus.yml",
        Doc + "/examples/quorvel-check.rules.yml",
        Doc + "/examples/quorvel-check.rules.test.yml",
        Man + "/man1/quorvel.1.gz",
        Man + "/man1/quorvel-check.1.gz",
        Man + "/man1/quorvel-conformance.1.gz",
        Share + "/applications/" QUORVEL_APP_ID ".desktop",
        Share + "/metainfo/" QUORVEL_APP_ID ".metainfo.xml",
        Share + "/icons/hicolor/48x48/apps/" QUORVEL_DESKTOP_ICON ".png",
        Share + "/icons/hicolor/256x256/apps/" QUORVEL_DESKTOP_ICON ".png",
    };
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo(package->path(file)).isFile()) << file.toStdString();
}

TEST_F(InstalledPackage, ControlFieldsNameTheProjectAndTheLibrariesUsed)
{
    const Finished fields = run(QStringLiteral(DPKG_DEB_PROGRAM), {QStringLiteral("-f"), package->deb()});
    ASSERT_EQ(fields.exitCode, 0) << fields.all();
    const QString &control = fields.output;
    EXPECT_TRUE(control.contains(QStringLiteral("\nVersion: " QUORVEL_VERSION "-"))) << control.toStdString();
    EXPECT_TRUE(control.contains(QStringLiteral("\nSection: video\n"))) << control.toStdString();
    EXPECT_TRUE(control.contains(QStringLiteral("\nMaintainer: The Quorvel developers <"))) << control.toStdString();
    // Computed from the shared libraries the program links, and the plugins
    // it loads.
    for (const char *dependency : {"libc6 (>=", "libqt6widgets6 (>=", "libdw1 (>=", "qt6-qpa-plugins"})
        EXPECT_TRUE(control.contains(QLatin1String(dependency))) << dependency << "\n" << control.toStdString();
}

TEST_F(InstalledPackage, ProgramsAreStrippedIntoTheDebugSymbolsPackage)
{
    const QString debugRoot = package->directory(QStringLiteral("dbgsym"));
    const Finished unpack = run(QStringLiteral(DPKG_DEB_PROGRAM), {QStringLiteral("-x"), package->ddeb(), debugRoot});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.all();

    // The debug file of the installed program, found by its build ID as the
    // crash report's walker finds it.
    const Finished notes = run(QStringLiteral(READELF_PROGRAM), {QStringLiteral("-n"), package->path(Bin + "/quorvel")});
    const qsizetype at = notes.output.indexOf(QStringLiteral("Build ID: "));
    ASSERT_GE(at, 0) << notes.all();
    const QString buildId = notes.output.mid(at + 10).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString debugFile = debugRoot + "/usr/lib/debug/.build-id/" + buildId.left(2) + "/" + buildId.mid(2) + ".debug";
    EXPECT_TRUE(QFileInfo(debugFile).isFile()) << debugFile.toStdString();

    const Finished sections = run(QStringLiteral(READELF_PROGRAM), {QStringLiteral("-S"), package->path(Bin + "/quorvel")});
    EXPECT_FALSE(sections.output.contains(QStringLiteral(".debug_info"))) << "the installed program is not stripped";
}

TEST_F(InstalledPackage, LintianReportsNoErrorAndNoWarning)
{
    // Warnings kept on purpose are overridden in the package, with reasons.
    const Finished lintian = run(QStringLiteral(LINTIAN_PROGRAM),
                                 {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), package->deb()});
    ASSERT_FALSE(lintian.crashed) << lintian.all();
    std::string findings;
    for (const QString &line : lintian.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            findings += line.toStdString() + '\n';
    EXPECT_EQ(findings, "") << lintian.all();
}

TEST_F(InstalledPackage, MenuEntryAndAppStreamMetadataValidate)
{
    const Finished desktop = run(QStringLiteral(DESKTOP_FILE_VALIDATE_PROGRAM),
                                 {package->path(Share + "/applications/" QUORVEL_APP_ID ".desktop")});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.all();
    EXPECT_FALSE((desktop.output + desktop.errors).contains(QLatin1String("error"))) << desktop.all();

    // No network: the metadata's addresses are not fetched.
    const Finished appstream = run(QStringLiteral(APPSTREAMCLI_PROGRAM),
                                   {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                    package->path(Share + "/metainfo/" QUORVEL_APP_ID ".metainfo.xml")});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.all();
}

TEST_F(InstalledPackage, ProgramStartsOutsideTheBuildTreeAndLogsBelowItsWorkingDirectory)
{
    const QString directory = workingDirectory();
    RunningProgram program(package->path(Bin + "/quorvel"), {QStringLiteral("--version")}, directory,
                           simulatedCardEnvironment());
    const QString log = program.waitForLog({QStringLiteral("Command line argument --version.")});
    EXPECT_TRUE(log.contains(QStringLiteral("Command line argument --version."))) << log.toStdString();
    // The header reads the version data back from the installed, stripped file.
    EXPECT_TRUE(log.contains(QStringLiteral(QUORVEL_VERSION ".0.0"))) << log.toStdString();
    // The About dialog of --version is modal and nobody closes it here; the
    // window's own handling of SIGTERM comes only after it, so the signal's
    // default action ends the process.
    const QProcess &ended = program.terminate();
    EXPECT_EQ(ended.exitStatus(), QProcess::CrashExit);
}

TEST_F(InstalledPackage, GermanTranslationIsFoundOutsideTheWorkingDirectory)
{
    const QString directory = workingDirectory();
    ASSERT_FALSE(QFileInfo::exists(directory + "/Quorvel_de.qm"));
    RunningProgram program(package->path(Bin + "/quorvel"), {QStringLiteral("-L"), QStringLiteral("de_DE")},
                           directory, simulatedCardEnvironment());
    // The self-check runs in the event loop, after the translations are
    // loaded, so its lines come in German; in English when none was found.
    const QString lastLine = QStringLiteral("-------Ende der Selbsttest-Zusammenfassung-------.");
    const QString log = program.waitForLog({lastLine, QStringLiteral("-------End of self-check summary-------.")});
    EXPECT_TRUE(log.contains(lastLine)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Cannot load message translation"))) << log.toStdString();
    const QProcess &ended = program.terminate();
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
}

TEST_F(InstalledPackage, CheckToolPassesOnTheInstalledSimulatedCard)
{
    // Slow rates and late intervals allowed: the machine running the tests
    // may be busy, and a stalled host is not what this checks.
    QProcessEnvironment environment = simulatedCardEnvironment();
    environment.insert(QStringLiteral("HUDAQ_SIM"), QStringLiteral("rate1=10,rate2=5"));
    const Finished check =
        runInstalled(QStringLiteral("quorvel-check"),
                     {QStringLiteral("--frames"), QStringLiteral("20"), QStringLiteral("--max-late"),
                      QStringLiteral("1000")},
                     environment);
    ASSERT_FALSE(check.crashed) << check.all();
    EXPECT_EQ(check.exitCode, 0) << check.all();
    EXPECT_TRUE(check.output.contains(QStringLiteral("quorvel-check: PASS"))) << check.all();
    EXPECT_TRUE(check.output.contains(QStringLiteral("Frames: fetched 20,"))) << check.all();
    EXPECT_TRUE(QFileInfo::exists(workingDirectory() + QStringLiteral("/log/Quorvel_check00.log")));
}

TEST_F(InstalledPackage, UserManualIsFoundInTheDocumentationFolder)
{
    // The manual command is reached from no menu; a probe beside the
    // installed program runs it as the program would.
    const QString probe = package->path(Bin + "/quorvel_manual_probe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(MANUAL_PROBE), probe));
    const Finished opened = runInstalled(QStringLiteral("quorvel_manual_probe"), {});
    QFile::remove(probe);
    ASSERT_EQ(opened.exitCode, 0) << opened.all();
    EXPECT_EQ(QFileInfo(opened.output.trimmed()).canonicalFilePath(),
              QFileInfo(package->path(Doc + "/Quorvel.pdf")).canonicalFilePath())
        << opened.all();
    QFile manual(opened.output.trimmed());
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    EXPECT_TRUE(manual.read(5) == "%PDF-");
}

}  // namespace
