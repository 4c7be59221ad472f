#include "platform/twain/manager/DeviceThread.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace twain_manager {

struct DeviceThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> call;      // the call waiting to run, if any
    std::uint64_t posted { 0 };      // numbers the calls handed over
    std::uint64_t finished { 0 };    // the last call that returned
    bool stop { false };
};

DeviceThread::DeviceThread(const std::string& name)
    : m_shared(std::make_shared<Shared>())
{
    std::thread thread([shared = m_shared] {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->wake.wait(lock, [&] { return shared->stop || shared->call; });
            if (!shared->call)
                return;
            std::function<void()> call = std::move(shared->call);
            shared->call = nullptr;
            lock.unlock();
            call();
            lock.lock();
            ++shared->finished;
            shared->wake.notify_all();
        }
    });
    // Threads a backend starts from here inherit the name, which is how the
    // reader threads of a scan are told from the program's own.
    pthread_setname_np(thread.native_handle(), name.substr(0, 15).c_str());
    m_thread = std::move(thread);
}

DeviceThread::~DeviceThread()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
    // Not joined: a backend that left an allocator lock held can hang every
    // thread's exit, and the thread owns nothing of ours but what it shares.
    m_thread.detach();
}

bool DeviceThread::Run(std::function<void()> call, std::chrono::milliseconds wait)
{
    if (m_givenUp)
        return false;
    std::unique_lock lock(m_shared->mutex);
    m_shared->call = std::move(call);
    const std::uint64_t number = ++m_shared->posted;
    m_shared->wake.notify_all();
    if (m_shared->wake.wait_for(lock, wait, [&] { return m_shared->finished >= number; }))
        return true;
    m_givenUp = true;
    return false;
}

}  // namespace twain_manager
