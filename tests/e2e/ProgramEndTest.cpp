// How the program ends: a signal ends it as a quit does (settings written, its
// temporary folder gone); a start removes the temporary folders that killed
// runs left behind and leaves those of running processes alone.
#include <QTemporaryDir>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "platform/system/Paths.h"
#include "tests/e2e/ProgramRun.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

std::set<std::string> OurFolders(const std::string& base)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(base, ec))
        if (entry.path().filename().string().rfind("tessera-", 0) == 0)
            names.insert(entry.path().filename().string());
    return names;
}

// A process id that is certainly gone: a child that has ended and been reaped.
pid_t EndedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

void PlantFolder(const std::string& base, const std::string& name, const std::string& record)
{
    fs::create_directories(base + "/" + name);
    std::ofstream(base + "/" + name + "/Kzm123456.tmp") << "left behind";
    if (!record.empty())
        std::ofstream(base + "/" + name + "/.owner") << record << "\n";
}

void MakeOld(const std::string& path)
{
    const time_t then = std::time(nullptr) - 3 * 24 * 60 * 60;
    utimbuf times { then, then };
    utime(path.c_str(), &times);
}

TEST(ProgramEnd, SignalsEndLikeAQuitAndAStartSweepsOnlyDeadRuns)
{
    EnsureApp();
    for (int number : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(number);
        QTemporaryDir folder, temp;
        ASSERT_TRUE(folder.isValid() && temp.isValid());
        ASSERT_TRUE(LinkBuiltData(folder.path()));
        const QString ini = folder.filePath("Tessera.ini");
        // A key the program writes back at its end and the file lacks now.
        QByteArray settings = ReadAll(ini).replace("ScanWidth=", "OldScanWidth=");
        WriteAll(ini, settings);

        const std::string base = temp.path().toStdString();
        PlantFolder(base, "tessera-dead01", std::to_string(EndedProcess()) + " -1");
        PlantFolder(base, "tessera-live01", std::to_string(getpid()) + " -1");
        PlantFolder(base, "tessera-fresh1", "");  // being made by someone right now
        PlantFolder(base, "tessera-stale1", "");
        MakeOld(base + "/tessera-stale1");
        PlantFolder(base, "tessera-other1", std::to_string(EndedProcess()) + " -1");
        ASSERT_EQ(chown((base + "/tessera-other1").c_str(), 65534, 65534), 0);
        PlantFolder(base, "unrelated-dead", std::to_string(EndedProcess()) + " -1");

        const QString instance = InstanceName("end");
        ProgramRun run(folder.path(), instance, temp.path());
        ASSERT_TRUE(run.process.waitForStarted(5000));
        ASSERT_TRUE(WaitForListener(instance, 10000));
        // SIGTERM once the logo has gone and the main menu runs; the others
        // while the logo's own loop still runs.
        if (number == SIGTERM)
            QThread::msleep(2500);

        ::kill(static_cast<pid_t>(run.Pid()), number);
        ASSERT_TRUE(run.process.waitForFinished(15000)) << "the signal did not end the program";
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.process.exitCode(), 0);
        EXPECT_TRUE(ReadAll(ini).contains("\nScanWidth=")) << "the settings were not written";
        EXPECT_EQ(OurFolders(base), (std::set<std::string> { "tessera-fresh1", "tessera-live01", "tessera-other1" }));
        EXPECT_TRUE(fs::exists(base + "/unrelated-dead"));
    }
}

// In a child, so that the folder is the child's own: it goes at exit(), and a
// child that ends without exit() leaves it for the next sweep.
TEST(ProgramEnd, TheTemporaryFolderGoesAtExitAndAKilledOnesAtTheNextSweep)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string base = temp.path().toStdString();
    setenv("TMPDIR", base.c_str(), 1);
    for (bool viaExit : { true, false }) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::ofstream(GetTempFolder() + "Kzm000001.tmp") << "part";
            if (viaExit)
                std::exit(0);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(OurFolders(base).size(), viaExit ? 0u : 1u) << viaExit;
    }
    EXPECT_EQ(RemoveStaleTempFolders(), 1);
    EXPECT_TRUE(OurFolders(base).empty());

    // Handed to another process (the uninstaller's copy), it stays at exit()
    // and its new owner removes it once its own file has gone.
    const pid_t pid = fork();
    if (pid == 0) {
        std::ofstream(GetTempFolder() + "~Un000001.tmp") << "the copy";
        HandTempFolderTo(static_cast<int>(getppid()));
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(OurFolders(base).size(), 1u);
    const std::string handed = base + "/" + *OurFolders(base).begin();
    long long owner = 0;
    std::ifstream(handed + "/.owner") >> owner;
    EXPECT_EQ(owner, getpid());
    EXPECT_EQ(RemoveStaleTempFolders(), 0);  // its owner runs
    fs::remove(handed + "/~Un000001.tmp");
    RemoveHandedTempFolder(handed);
    EXPECT_TRUE(OurFolders(base).empty());
    unsetenv("TMPDIR");
}

}  // namespace

namespace {

using namespace e2e;

// The display going away ends the program from inside the loop through exit():
// the settings are still written and the temporary folder still goes.
TEST(ProgramEnd, LosingTheDisplayKeepsTheSettingsAndLeavesNoFolder)
{
    EnsureApp();
    QTemporaryDir folder, temp;
    ASSERT_TRUE(folder.isValid() && temp.isValid());
    ASSERT_TRUE(LinkBuiltData(folder.path()));
    const QString ini = folder.filePath("Tessera.ini");
    WriteAll(ini, ReadAll(ini).replace("ScanWidth=", "OldScanWidth="));

    const QString display = QString(":%1").arg(300 + getpid() % 400);
    QProcess server;
    server.start("Xvfb", { display, "-screen", "0", "1024x768x24", "-nolisten", "tcp" });
    ASSERT_TRUE(server.waitForStarted(5000)) << "Xvfb (from the project's packages) did not start";

    const QString instance = InstanceName("display");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSERA_INSTALL_DIR", folder.path());
    env.insert("TESSERA_INSTANCE_NAME", instance);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("TMPDIR", temp.path());
    QProcess run;
    run.setProcessEnvironment(env);
    // The server takes a moment to accept clients: the program is started until it stays.
    for (int attempt = 0; attempt < 20; ++attempt) {
        run.start(CARD_PROGRAM, QStringList());
        ASSERT_TRUE(run.waitForStarted(5000));
        if (!run.waitForFinished(300))
            break;
    }
    ASSERT_EQ(run.state(), QProcess::Running) << "the program never came up on the display";
    ASSERT_TRUE(WaitForListener(instance, 10000));
    QThread::msleep(2500);  // past the logo: the main menu runs
    server.kill();
    server.waitForFinished(5000);
    ASSERT_TRUE(run.waitForFinished(15000)) << "the program outlived its display";
    EXPECT_TRUE(ReadAll(ini).contains("\nScanWidth=")) << "the settings were not written";
    EXPECT_TRUE(QDir(temp.path()).entryList({ "tessera-*" }, QDir::Dirs | QDir::Hidden).isEmpty());
}

}  // namespace
