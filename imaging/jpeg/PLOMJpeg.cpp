/*
 * Carries libjpeg errors to C++ in two steps and runs row loops with progress posts. The error
 * exit saves the message and jumps to the guard, which returns false; the caller then throws from
 * the manager. The manager must be installed before a guarded step, because the hook reaches its
 * jump target through the codec's err pointer.
 */
#include "imaging/jpeg/PLOMJpeg.h"

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/window/Wnd.h"

namespace {

[[noreturn]] void ErrorExit(j_common_ptr codec)
{
    // The cast holds because pub is the first member of JpegErrorManager.
    auto* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
    char buffer[JMSG_LENGTH_MAX] {};
    (*codec->err->format_message)(codec, buffer);
    std::snprintf(manager->text, sizeof manager->text, "%s", buffer);
    std::longjmp(manager->jump, 1);
}

void OutputMessage(j_common_ptr) { }

}  // namespace

// The text is copied but the manager is only pointed to, so it must still exist when GetCode is
// called.
PLOMJpeg::PLOMJpeg(const jpeg_error_mgr* manager, const char* text)
    : m_manager(manager)
{
    std::snprintf(m_text, sizeof m_text, "%s", text ? text : "");
}

int PLOMJpeg::GetCode() const { return m_manager ? m_manager->msg_code : 0; }

jpeg_error_mgr* JpegInstallErrorManager(JpegErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.output_message = OutputMessage;
    manager.text[0] = '\0';
    return &manager.pub;
}

bool JpegRunGuarded(JpegErrorManager& manager, void (*step)(void*), void* arg)
{
    // This frame must still be live when the error exit jumps, so the codec runs inside step.
    if (setjmp(manager.jump) != 0)
        return false;
    step(arg);
    return true;
}

void JpegThrowError(const JpegErrorManager& manager) { throw PLOMJpeg(&manager.pub, manager.text); }

bool JpegNotify(CWnd* window, UINT message, int code, LPARAM lParam)
{
    if (!window || message < WM_USER)
        return false;
    return window->PostMessage(message, static_cast<WPARAM>(code), lParam) != FALSE;
}

bool JpegRunOnWorker(void (*body)(void*), void* arg)
{
    std::thread worker;
    try {
        worker = std::thread(body, arg);
    } catch (const std::system_error&) {
        return false;
    }
    worker.join();
    return true;
}

bool JpegRunRowLoop(CWnd* window, void (*body)(void*), void* arg)
{
    if (window != nullptr)
        return JpegRunOnWorker(body, arg);
    body(arg);
    return true;
}

void JpegReportRow(CWnd* window, UINT message, int row, int height, int& percent, int& last)
{
    // With height 200 and last at 0, rows 0 and 1 post nothing and row 2 posts 1.
    percent = static_cast<int>(100LL * row / height);
    if (percent > 100)
        percent = 100;
    if (percent != last) {
        last = percent;
        if (JpegNotify(window, message, JPEG_STATUS_PROGRESS, percent))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
