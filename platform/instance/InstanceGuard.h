// Single-instance guard: a lock file stands for the named mutex, a local socket
// of the same name lets a second start ask the first to show its main window.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLockFile;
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

    // Second instance: asks the running one to activate the window with this title.
    // Returns true when the running instance answered.
    bool ActivateRunning(const std::string& title);

    // First instance: `activate` runs on the GUI thread with the title asked for.
    void Listen(std::function<void(const std::string& title)> activate);

private:
    std::string m_name;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
