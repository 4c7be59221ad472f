/*
 * Finds, loads and unloads the source manager's module, and gives the program a blocking wait for
 * the sources' messages. A filter on the application object diverts source events into one queue
 * shared by the process, and TwainGetMessage takes them from its front while nested event loops
 * keep the rest of the program alive. TwainLoadModule creates that queue before opening the
 * module, so loading comes before any source can post.
 */
#include "platform/twain/TwainModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <deque>

#include "platform/core/wintypes.h"
#include "platform/system/Paths.h"
#include "platform/twain/SourceEvent.h"
#include "platform/window/Wnd.h"

namespace {

std::string& FolderOverride()
{
    static std::string folder;
    return folder;
}

// Catches the sources' messages on their way to the application object and
// queues them for TwainGetMessage; installed once, before any source exists.
class SourceMessageQueue final : public QObject {
public:
    std::deque<TW_WINDOWMESSAGE> queue;
    // The innermost loop now waiting, or null; eventFilter and TwainWakeMessageLoop end only this
    // one.
    QEventLoop* waiting { nullptr };

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != kTwainSourceEventType)
            return false;
        queue.push_back(static_cast<TwainSourceEvent*>(event)->message);
        if (waiting)
            waiting->quit();
        return true;
    }
};

SourceMessageQueue* Queue()
{
    static SourceMessageQueue* queue = [] {
        auto* q = new SourceMessageQueue;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            q->setParent(app);
            app->installEventFilter(q);
        }
        return q;
    }();
    return queue;
}

}  // namespace

std::string GetTwainSystemFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    return GetProgramFolder();
}

void SetTwainSystemFolderForTesting(const std::string& folder)
{
    FolderOverride() = folder;
}

bool TwainFileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void* TwainLoadModule(const std::string& path)
{
    // The queue must be listening before a source can post anything.
    Queue();
    // RTLD_NOW makes a module with unresolved symbols fail here instead of at its first call.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

DSMENTRYPROC TwainGetEntry(void* module)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<DSMENTRYPROC>(::dlsym(module, kDsmEntryName));
}

void TwainFreeModule(void* module)
{
    if (module)
        ::dlclose(module);
}

bool TwainGetMessage(TW_WINDOWMESSAGE* message)
{
    SourceMessageQueue* q = Queue();
    // The queue is tested again after each wait, since a nested TwainGetMessage may have taken the
    // message that ended this loop.
    while (q->queue.empty()) {
        if (QuitPosted() || !QCoreApplication::instance())
            break;
        QEventLoop loop;
        // Waits can nest through handlers run by the loop, so the outer one is put back
        // afterwards.
        QEventLoop* outer = q->waiting;
        q->waiting = &loop;
        // A loop that cannot run (the application has been told to exit) is the end too.
        const int result = loop.exec();
        q->waiting = outer;
        if (result != 0)
            break;
    }
    if (q->queue.empty() || QuitPosted()) {
        *message = TW_WINDOWMESSAGE { nullptr, WM_QUIT, 0, 0 };
        return false;
    }
    *message = q->queue.front();
    q->queue.pop_front();
    return true;
}

void TwainWakeMessageLoop()
{
    SourceMessageQueue* q = Queue();
    // Without a waiter nothing is queued; a stray WM_NULL would otherwise be handed to a later
    // TwainGetMessage.
    if (!q->waiting)
        return;
    q->queue.push_back(TW_WINDOWMESSAGE { nullptr, WM_NULL, 0, 0 });
    q->waiting->quit();
}

void TwainDispatchMessage(const TW_WINDOWMESSAGE*)
{
}
