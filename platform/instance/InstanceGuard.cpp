#include "platform/instance/InstanceGuard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <cstdlib>
#include <unistd.h>

namespace {
QString SocketName(const std::string& name)
{
    return QString::fromStdString(name) + "-" + QString::number(getuid());
}
}  // namespace

CInstanceGuard::CInstanceGuard(std::string name)
    : m_name(std::move(name))
{
    if (const char* env = std::getenv("TESSERA_INSTANCE_NAME"); env && *env)
        m_name = env;
}

CInstanceGuard::~CInstanceGuard() = default;

bool CInstanceGuard::Acquire()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(dir + "/" + SocketName(m_name) + ".lock");
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError)
        return false;
    return true;  // no lock possible: go on as the only instance
}

bool CInstanceGuard::ActivateRunning(const std::string& title)
{
    QLocalSocket socket;
    socket.connectToServer(SocketName(m_name));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(QByteArray::fromStdString(title) + "\n");
    socket.waitForBytesWritten(2000);
    socket.waitForReadyRead(2000);
    return socket.readAll().startsWith("ok");
}

void CInstanceGuard::Listen(std::function<void(const std::string& title)> activate)
{
    const QString name = SocketName(m_name);
    QLocalServer::removeServer(name);  // we hold the lock: any socket left is stale
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name))
        return;
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this, activate] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine().trimmed();
                socket->write("ok\n");
                socket->flush();
                if (activate)
                    activate(line.toStdString());
            });
        }
    });
}
