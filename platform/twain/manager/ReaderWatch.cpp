/*
 * Tracks a backend's reader threads through /proc and holds a read or cancel back until they are
 * at a point where they may be ended. Named is taken before the start of a frame, Started keeps
 * the threads that are new since then, and WaitQuiet polls their current system calls. Named and
 * Started compare against the calling thread's name, so both belong on the thread that starts the
 * frame.
 */
#include "platform/twain/manager/ReaderWatch.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace twain_manager {

namespace {

// Returns at most 256 bytes, and an empty string when the file cannot be opened, which is how
// WhereIs notices a thread that is gone.
std::string ReadSmall(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "re")) {
        char buffer[256];
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        text.assign(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::string TaskFile(int tid, const char* name)
{
    return "/proc/self/task/" + std::to_string(tid) + "/" + name;
}

enum class Where { Ended, Writing, OtherCall, Allocating, Running };

// Unclear cases count as Running, so that WaitQuiet waits on: a task that exists but whose call
// cannot be read, or text without a call number.
Where WhereIs(int tid)
{
    const std::string text = ReadSmall(TaskFile(tid, "syscall"));
    if (text.empty())
        return access(TaskFile(tid, "").c_str(), F_OK) == 0 ? Where::Running : Where::Ended;
    // "running", "-1 ..." (stopped outside a call) or the number of the call it waits in.
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || number < 0)
        return Where::Running;
    switch (number) {
    case SYS_write:
    case SYS_writev:
    case SYS_pwrite64: return Where::Writing;
    case SYS_mmap:
    case SYS_munmap:
    case SYS_mremap:
    case SYS_mprotect:
    case SYS_madvise:
    case SYS_brk:
    // A futex wait may be a wait for the allocator's lock, so it is grouped with the memory calls.
    case SYS_futex: return Where::Allocating;
    default: return Where::OtherCall;
    }
}

}  // namespace

ReaderWatch::Tasks ReaderWatch::Named()
{
    Tasks tasks;
    const std::string own = ReadSmall("/proc/thread-self/comm");
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return tasks;
    while (dirent* entry = readdir(dir)) {
        const int tid = std::atoi(entry->d_name);
        if (tid > 0 && ReadSmall(TaskFile(tid, "comm")) == own)
            tasks.push_back(tid);
    }
    closedir(dir);
    // set_difference in Started needs both lists sorted.
    std::sort(tasks.begin(), tasks.end());
    return tasks;
}

void ReaderWatch::Started(const Tasks& before)
{
    m_readers.clear();
    const Tasks now = Named();
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(m_readers));
}

void ReaderWatch::WaitQuiet(Next next, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::microseconds(20);
    for (;;) {
        Tasks kept, loud;
        for (int tid : m_readers) {
            const Where where = WhereIs(tid);
            if (where == Where::Ended)
                continue;  // its number may come back as another thread's
            kept.push_back(tid);
            if (where != Where::Writing && !(next == Next::Cancel && where == Where::OtherCall))
                loud.push_back(tid);
        }
        m_readers = std::move(kept);
        if (loud.empty())
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Neither ended nor writing in time: no pipe writer to wait for.
            for (int tid : loud)
                m_readers.erase(std::find(m_readers.begin(), m_readers.end(), tid));
            return;
        }
        std::this_thread::sleep_for(pause);
        // Polls after 20, 40, 80 microseconds and so on up to 2 ms, so a quick reader costs little
        // delay and a slow one little processor time.
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(2));
    }
}

}  // namespace twain_manager
