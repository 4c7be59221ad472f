/*
 * Starts the real program as child processes that share an instance name and checks which of them
 * stay running. Each test writes a settings file into a fresh folder, takes a name that is unique
 * to this test process, and only then starts the program, which gets both through its environment.
 * Children still running when a test ends are killed by their ProgramRun destructors.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/instance/InstanceGuard.h"
#include "tests/e2e/ProgramRun.h"

namespace {

using namespace e2e;

// CRLF line ends, a comment and uneven spacing around the equals signs make any rewrite of the
// file show up in the byte comparison.
const QByteArray kSettings = "[Tessera]\r\n; kept as it is\r\nSaveFolder = \"/nowhere\"\r\nPrintCopies=3\r\n";

TEST(SecondInstance, FindsTheFirstAndEndsWithoutTouchingTheSettings)
{
    EnsureApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath("Tessera.ini");
    WriteAll(ini, kSettings);
    const QString instance = InstanceName("a");

    ProgramRun first(folder.path(), instance);
    ASSERT_TRUE(first.process.waitForStarted(5000));
    // Being started does not yet mean listening, so the second start has to wait for this. The
    // 10000 allows 200 rounds of up to 50 ms connecting and 50 ms sleeping, about 20 s at worst.
    ASSERT_TRUE(WaitForListener(instance, 10000)) << "the first instance never listened";

    ProgramRun second(folder.path(), instance);
    ASSERT_TRUE(second.process.waitForFinished(10000)) << "the second instance did not end";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(ReadAll(ini), kSettings);

    // The running instance answers a request to show its window.
    qputenv("TESSERA_INSTANCE_NAME", instance.toUtf8());
    // Built after the variable is set, so that this process competes for the same name as the
    // first instance.
    CInstanceGuard probe("Tessera");
    EXPECT_FALSE(probe.Acquire());
    EXPECT_TRUE(probe.ActivateRunning("VELIN Print Pathmaker Foliant Ver 1.0.0"));
    qunsetenv("TESSERA_INSTANCE_NAME");
}

// Other runtime and temporary folders (another login, `sudo -u`, a container)
// still meet the first instance; after it is killed the next start runs.
TEST(SecondInstance, OneUserRunsOneWhateverTheirFoldersAndAKilledOneBlocksNothing)
{
    EnsureApp();
    QTemporaryDir folder, tempA, tempB;
    ASSERT_TRUE(folder.isValid() && tempA.isValid() && tempB.isValid());
    const QString ini = folder.filePath("Tessera.ini");
    WriteAll(ini, kSettings);
    const QString instance = InstanceName("b");

    ProgramRun first(folder.path(), instance, tempA.path());
    ASSERT_TRUE(first.process.waitForStarted(5000));
    ASSERT_TRUE(WaitForListener(instance, 10000));

    ProgramRun second(folder.path(), instance, tempB.path());
    ASSERT_TRUE(second.process.waitForFinished(10000)) << "a second instance ran beside the first";
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(ReadAll(ini), kSettings);

    ::kill(static_cast<pid_t>(first.Pid()), SIGKILL);
    // SIGKILL leaves the first no chance to clean up; waiting here keeps the third from meeting a
    // holder that is still alive.
    ASSERT_TRUE(first.process.waitForFinished(5000));
    ProgramRun third(folder.path(), instance, tempB.path());
    ASSERT_TRUE(third.process.waitForStarted(5000));
    // A leftover socket file cannot satisfy this, as connecting needs a live listener.
    EXPECT_TRUE(WaitForListener(instance, 10000)) << "the lock of the killed instance stayed in the way";
    EXPECT_EQ(third.process.state(), QProcess::Running);
}

// The name is taken but nobody answers on its socket (a holder that never
// listens): the start runs on its own rather than show nothing at all.
TEST(SecondInstance, ATakenNameWithoutAnAnswerStillRuns)
{
    EnsureApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WriteAll(folder.filePath("Tessera.ini"), kSettings);
    const QString instance = InstanceName("c");
    const std::string lock = CInstanceGuard::UserFolder() + instance.toStdString() + ".lock";
    // Without O_CLOEXEC the child would inherit the descriptor and with it the flock.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ProgramRun run(folder.path(), instance);
    ASSERT_TRUE(run.process.waitForStarted(5000));
    // Passing takes the full 6 seconds. The call also returns false for a process that has already
    // ended, hence the state check after it.
    EXPECT_FALSE(run.process.waitForFinished(6000)) << "the start ended without a window";
    EXPECT_EQ(run.process.state(), QProcess::Running);
    ::close(fd);
}

}  // namespace
