// What the JPEG reader and writer share: their status codes and message
// numbers, the exception that carries a codec error out to the wrapper, and the
// error manager that gets it there. libjpeg's error exit must not return and
// must not unwind C++ through the library's C frames, so the hook jumps back to
// the wrapper's guard point (one per thread that calls the codec), and only
// there, in our own code, is the error turned into a PLOMJpeg.
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "imaging/PackedDib.h"
#include "platform/core/wintypes.h"

class CWnd;

// Posted with the progress message number.
constexpr int JPEG_STATUS_STARTED = 1;
constexpr int JPEG_STATUS_DONE = 2;       // lParam 100
constexpr int JPEG_STATUS_PROGRESS = 3;   // lParam = percent of rows done
constexpr int JPEG_STATUS_CANCELLED = 4;
// Stored only.
constexpr int JPEG_STATUS_IDLE = 100;
// Posted with the status message number.
constexpr int JPEG_STATUS_NO_THREAD = 101;
constexpr int JPEG_STATUS_NO_MEMORY = 102;
constexpr int JPEG_STATUS_OPEN_FAILED = 103;
constexpr int JPEG_STATUS_WRITE_FAILED = 104;
constexpr int JPEG_STATUS_READ_FAILED = 105;

constexpr UINT WM_JPEG_WRITE_STATUS = 0x1403;
constexpr UINT WM_JPEG_READ_STATUS = 0x1404;

constexpr int kJpegErrorTextLength = 256;

// The largest picture the reader decodes: each side at most 32767 pixels (the
// imaging library's limit) and at most 120 megapixels, so a damaged header
// cannot make it allocate and fill gigabytes.
constexpr int kJpegMaxSide = kPackedDibMaxSide;
constexpr long long kJpegMaxPixels = 120'000'000;

// A progressive file with more scans than this is refused: each scan re-walks
// the whole picture, so a crafted file of many empty scans takes minutes.
constexpr int kJpegMaxScans = 500;

class PLOMJpeg {
public:
    PLOMJpeg(const jpeg_error_mgr* manager, const char* text);
    virtual ~PLOMJpeg() = default;
    virtual const char* GetMessage() const { return m_text; }
    // The error manager's message code at the time of the error.
    virtual int GetCode() const;

private:
    char m_text[kJpegErrorTextLength] {};
    const jpeg_error_mgr* m_manager { nullptr };
};

// libjpeg's standard error manager with the error exit replaced and warnings
// kept off stderr.
struct JpegErrorManager {
    jpeg_error_mgr pub {};
    std::jmp_buf jump {};
    char text[kJpegErrorTextLength] {};  // the formatted message of the last error
};

// Sets up the standard manager with the wrapper's hooks; returns &manager.pub.
jpeg_error_mgr* JpegInstallErrorManager(JpegErrorManager& manager);

// Runs step(arg) as a guarded block: when libjpeg gives up inside it, the error
// exit jumps back here and the result is false, with the text in manager.text.
// Nothing between here and the codec may own resources with destructors.
bool JpegRunGuarded(JpegErrorManager& manager, void (*step)(void*), void* arg);

// Throws PLOMJpeg for the error the manager holds (call after a false guard).
[[noreturn]] void JpegThrowError(const JpegErrorManager& manager);

// Runs body(arg) on a new thread and waits for it to end; false when no thread
// could be made (body did not run).
bool JpegRunOnWorker(void (*body)(void*), void* arg);

// Runs a reader's or writer's row loop to its end: on a worker thread of its own
// when a window follows its progress, else on the calling thread, which would
// only wait for the worker (a thread start and its join cost as much as
// decoding a small photo). False when no thread could be made.
bool JpegRunRowLoop(CWnd* window, void (*body)(void*), void* arg);

// Row bookkeeping of both workers before row `row` of `height`: percent =
// 100 x row / height; when that whole percentage changes, JPEG_STATUS_PROGRESS is
// posted and, when it was, the worker pauses 1 ms so the window's thread can
// show it (with no window there is nobody to give the time to).
void JpegReportRow(CWnd* window, UINT message, int row, int height, int& percent, int& last);

// Posts (message, code, lParam) to the window when there is one and the message
// number is a private one (at least WM_USER); true when something was posted.
bool JpegNotify(CWnd* window, UINT message, int code, LPARAM lParam);

// The row loop of both workers, once the codec has started: JPEG_STATUS_STARTED,
// then before each row the progress report and the cancel test, then row(i);
// afterwards finish() and JPEG_STATUS_DONE (lParam 100), or, when the flag
// stopped it, abort() and JPEG_STATUS_CANCELLED. False when cancelled. Runs
// under a worker's guard, so nothing here owns anything with a destructor.
template <class Row, class Finish, class Abort>
bool JpegRunRows(CWnd* window, UINT message, int height, const std::atomic<int>& cancel, int& percent, Row row,
                 Finish finish, Abort abort)
{
    JpegNotify(window, message, JPEG_STATUS_STARTED, 0);
    int last = 0;
    for (int i = 0; i < height; ++i) {
        JpegReportRow(window, message, i, height, percent, last);
        if (cancel.load()) {
            abort();
            JpegNotify(window, message, JPEG_STATUS_CANCELLED, 0);
            return false;
        }
        row(i);
    }
    finish();
    percent = 100;
    JpegNotify(window, message, JPEG_STATUS_DONE, 100);
    return true;
}
