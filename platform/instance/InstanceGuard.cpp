/*
 * Decides which of a user's processes counts as the first and lets a later one pass it a window
 * title. Acquire takes a non-blocking flock and keeps the descriptor open; Listen does nothing
 * without that descriptor, so it has to follow a successful Acquire. ActivateRunning connects to
 * the socket, sends the title as one line and waits for the answer. Lock and socket share the
 * folder and the name, so both sides must use the same name.
 */
#include "platform/instance/InstanceGuard.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A second start may come while the first is between its lock and its socket.
constexpr int kAnswerWaitMs = 3000;

// Makes `path` a folder of this user that nobody else can write into; false
// when it is something else (a link, another user's folder, a shared one).
bool MakePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // An existing entry passes mkdir, so it is judged here; lstat looks at a link itself instead
    // of its target. Mode 0755 passes, 0775 does not.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

}  // namespace

std::string CInstanceGuard::UserFolder()
{
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || user->pw_dir[0] != '/')
        return {};
    std::string home = user->pw_dir;
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const std::string config = home + "/.config";
    // ~/.config is usually there already; it is only made when missing.
    if (::mkdir(config.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    const std::string folder = config + "/tessera";
    return MakePrivateFolder(folder) ? folder + "/" : std::string();
}

std::string CInstanceGuard::SocketPath(const std::string& name)
{
    const std::string folder = UserFolder();
    return folder.empty() ? std::string() : folder + name + ".socket";
}

CInstanceGuard::CInstanceGuard(std::string name)
    : m_name(std::move(name))
{
    if (const char* env = std::getenv("TESSERA_INSTANCE_NAME"); env && *env)
        m_name = env;
}

CInstanceGuard::~CInstanceGuard()
{
    // The server goes while the lock is still held, so removing its socket file cannot hit the
    // socket of a successor.
    m_server.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool CInstanceGuard::Acquire()
{
    const std::string folder = UserFolder();
    if (folder.empty())
        return true;  // no guard possible: go on as the only instance
    const std::string path = folder + m_name + ".lock";
    // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
    // beyond this process.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read errno before close can change it. Failures other than a held lock count as being
        // first, but leave m_lockFd at -1.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    m_lockFd = fd;
    // For a person looking: which process holds it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only under the lock, so a second start cannot wipe the holder's number; truncating
    // first removes leftover digits of a longer one.
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
    return true;
}

bool CInstanceGuard::ActivateRunning(const std::string& title)
{
    const QString path = QString::fromStdString(SocketPath(m_name));
    if (path.isEmpty())
        return false;
    QElapsedTimer clock;
    clock.start();
    // At least one attempt is made, each with a fresh socket. Once connected there is no retry: a
    // missing answer gives false.
    do {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(500)) {
            socket.write(QByteArray::fromStdString(title) + "\n");
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(2000);
            return socket.readAll().startsWith("ok");
        }
        QThread::msleep(100);
    } while (clock.elapsed() < kAnswerWaitMs);
    return false;
}

void CInstanceGuard::Listen(std::function<void(const std::string& title)> activate)
{
    const QString path = QString::fromStdString(SocketPath(m_name));
    if (path.isEmpty() || m_lockFd < 0)
        return;
    QLocalServer::removeServer(path);  // we hold the lock: any socket left is stale
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return;
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this, activate] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate] {
                // A title may arrive in pieces; the next readyRead tries again.
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine().trimmed();
                // Answered before `activate` runs, so the asker does not wait for the window; "ok"
                // means only that the title arrived.
                socket->write("ok\n");
                socket->flush();
                if (activate)
                    activate(line.toStdString());
            });
        }
    });
}
