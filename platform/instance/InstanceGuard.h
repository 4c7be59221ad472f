// Single-instance guard, one per user whatever the environment says: a lock
// file stands for the named mutex and a local socket beside it lets a second
// start ask the first to show its main window. Both lie in the user's own
// folder, found from the user database rather than from HOME, XDG_RUNTIME_DIR
// or TMPDIR, so two logins, `sudo -u` or a container with other variables still
// meet the same guard. The lock is an flock(), which the system lets go when
// its process ends: a killed run never blocks the next one.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class CInstanceGuard {
public:
    // `name` is the mutex name; TESSERA_INSTANCE_NAME in the environment replaces
    // it (tests run several programs side by side).
    explicit CInstanceGuard(std::string name);
    ~CInstanceGuard();

    // True when this process is the first; false when another one holds the name.
    // A guard that cannot be set up at all counts as the first.
    bool Acquire();

    // Second instance: asks the running one to activate the window with this title,
    // waiting a little for one that is still starting. Returns true when it answered.
    bool ActivateRunning(const std::string& title);

    // First instance: `activate` runs on the GUI thread with the title asked for.
    void Listen(std::function<void(const std::string& title)> activate);

    // The folder of lock and socket: "<home>/.config/tessera/" of the user the
    // process runs as, or empty when the user has no home.
    static std::string UserFolder();
    // The socket a running instance of `name` listens on.
    static std::string SocketPath(const std::string& name);

private:
    std::string m_name;
    int m_lockFd { -1 };
    std::unique_ptr<QLocalServer> m_server;
};
