// One thread per open source that makes the device's scan calls, so that a
// backend that never comes back from a call (a reader thread it cannot join,
// a device that stopped answering) costs the caller a bounded wait instead of
// the user interface. A call that overruns its wait gives the thread up: it is
// left to finish or hang on its own, holding only state it shares with the
// calls, and every later call fails at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace twain_manager {

class DeviceThread {
public:
    explicit DeviceThread(const std::string& name);
    ~DeviceThread();

    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Runs the call on the thread; false when it did not return within the
    // wait (or the thread was already given up). The call must own, or share,
    // everything it touches: after a false return it may still run.
    bool Run(std::function<void()> call, std::chrono::milliseconds wait);
    bool GivenUp() const { return m_givenUp; }

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_givenUp { false };
};

}  // namespace twain_manager
