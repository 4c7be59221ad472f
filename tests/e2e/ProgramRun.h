// The real program in a child process: an installation of its own (the built
// data set linked in, a settings file written by the test), its own instance
// name, temporary and runtime folders, and the offscreen platform.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/instance/InstanceGuard.h"

namespace e2e {

inline QCoreApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// An installation folder whose data are the built data set's, linked in.
inline bool LinkBuiltData(const QString& folder)
{
    const char* built = std::getenv("TESSERA_INSTALL_DIR");
    if (!built || !*built)
        return false;
    std::error_code ec;
    for (const char* name : { "Country", "Template", "Disc", "DesignFrame", "PhotoFrame" }) {
        std::filesystem::create_directory_symlink(std::filesystem::path(built) / name,
                                                  std::filesystem::path(folder.toStdString()) / name, ec);
        if (ec)
            return false;
    }
    return std::filesystem::copy_file(std::filesystem::path(built) / "Tessera.ini",
                                      std::filesystem::path(folder.toStdString()) / "Tessera.ini", ec);
}

// The instance names of this test process; their lock and socket files go at
// its exit (its programs have ended by then), so runs leave nothing behind.
inline std::vector<std::string>& InstanceNames()
{
    static std::vector<std::string>* names = [] {
        auto* list = new std::vector<std::string>;
        std::atexit([] {
            const std::string folder = CInstanceGuard::UserFolder();
            for (const std::string& name : InstanceNames())
                for (const char* ending : { ".lock", ".socket" })
                    std::remove((folder + name + ending).c_str());
        });
        return list;
    }();
    return *names;
}

inline QString InstanceName(const char* what)
{
    const QString name = QString("TesseraTest%1%2").arg(getpid()).arg(what);
    InstanceNames().push_back(name.toStdString());
    return name;
}

// Whether the running instance of `instance` listens on its socket.
inline bool WaitForListener(const QString& instance, int ms)
{
    const QString path = QString::fromStdString(CInstanceGuard::SocketPath(instance.toStdString()));
    for (int waited = 0; waited < ms; waited += 50) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(50))
            return true;
        QThread::msleep(50);
    }
    return false;
}

class ProgramRun {
public:
    // `temp` becomes TMPDIR and XDG_RUNTIME_DIR unless empty.
    ProgramRun(const QString& folder, const QString& instance, const QString& temp = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSERA_INSTALL_DIR", folder);
        env.insert("TESSERA_INSTANCE_NAME", instance);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!temp.isEmpty()) {
            env.insert("TMPDIR", temp);
            env.insert("XDG_RUNTIME_DIR", temp);
        }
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
    qint64 Pid() const { return process.processId(); }
    QProcess process;
};

}  // namespace e2e
