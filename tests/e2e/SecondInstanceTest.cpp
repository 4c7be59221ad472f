#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/instance/InstanceGuard.h"

namespace {

QCoreApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the program on its own installation folder and instance name.
class ProgramRun {
public:
    ProgramRun(const QString& folder, const QString& instance)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSERA_INSTALL_DIR", folder);
        env.insert("TESSERA_INSTANCE_NAME", instance);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProgram(CARD_PROGRAM);
        process.start();
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

bool WaitForListener(const QString& instance, int ms)
{
    const QString socketName = instance + "-" + QString::number(getuid());
    for (int waited = 0; waited < ms; waited += 50) {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (socket.waitForConnected(50))
            return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(SecondInstance, FindsTheFirstAndEndsWithoutTouchingTheSettings)
{
    EnsureApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ini = folder.filePath("Tessera.ini");
    const QByteArray content = "[Tessera]\r\n; kept as it is\r\nSaveFolder = \"/nowhere\"\r\nPrintCopies=3\r\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString instance = QString("TesseraTest%1").arg(getpid());

    ProgramRun first(folder.path(), instance);
    ASSERT_TRUE(first.process.waitForStarted(5000));
    ASSERT_TRUE(WaitForListener(instance, 10000)) << "the first instance never listened";

    ProgramRun second(folder.path(), instance);
    ASSERT_TRUE(second.process.waitForFinished(10000)) << "the second instance did not end";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(ReadAll(ini), content);

    // The running instance answers a request to show its window.
    qputenv("TESSERA_INSTANCE_NAME", instance.toUtf8());
    CInstanceGuard probe("Tessera");
    EXPECT_FALSE(probe.Acquire());
    EXPECT_TRUE(probe.ActivateRunning("VELIN Print Pathmaker Foliant Ver 1.0.0"));
    qunsetenv("TESSERA_INSTANCE_NAME");
}

}  // namespace
