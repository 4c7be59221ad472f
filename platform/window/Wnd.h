// Windows with message handling in the manner the program's screens expect:
// each window class handles its messages in WindowProc and passes the rest to
// its base class; posted messages are delivered in order and dropped when the
// window is gone; sent messages are direct calls. A window owns a QWidget that
// it paints through a backing store, so drawing outside the paint handler (XOR
// selection frames) works as on the original platform.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

class QWidget;
class CDC;
class CWndWidget;

// Window class styles that matter here.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creates the window. A child (WS_CHILD) lies in its parent's client area; a
    // top-level window's rectangle is its outer frame, of which the client area is
    // what remains inside the frame metrics. classStyle takes CS_DBLCLKS.
    BOOL CreateEx(DWORD exStyle, UINT classStyle, const std::string& title, DWORD style, int x, int y, int cx,
                  int cy, CWnd* parent);
    BOOL DestroyWindow();

    bool IsWindow() const { return m_widget != nullptr; }
    QWidget* GetSafeWidget() const;
    CWnd* GetParent() const { return m_parent; }
    CWnd* GetOwner() const { return m_owner ? m_owner : m_parent; }
    void SetOwner(CWnd* owner) { m_owner = owner; }
    DWORD GetStyle() const { return m_style; }
    static CWnd* FromWidget(const QWidget* widget);

    // Message handling: a class overrides this, handles its messages and calls
    // its base class's WindowProc for the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Posts now when no modal loop runs; otherwise holds the message until the
    // last modal loop has returned, so that what it does (delete a screen, say)
    // never happens under a box still on the call stack.
    BOOL PostMessageAfterModalLoops(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);

    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetCapture();

    // Geometry: for a child, in its parent's client coordinates; for a top-level
    // window, the outer frame in screen coordinates.
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    BOOL IsIconic() const;
    BOOL SetForegroundWindow();
    void SetFocus();

    // The backing store the window's pictures are drawn into.
    QImage& BackingStore() { return m_backing; }

protected:
    // Called after the window is destroyed; self-deleting windows delete themselves here.
    virtual void PostNcDestroy() { }

private:
    friend class CWndWidget;
    friend class CPaintDC;
    friend class CClientDC;
    void DispatchPaint(const QRegion& region);
    void ResizeBackingStore();
    void ReleaseWidget();

    QWidget* m_widget { nullptr };  // owned unless a parent widget deletes it first
    CWnd* m_parent { nullptr };
    CWnd* m_owner { nullptr };
    DWORD m_style { 0 };
    UINT m_classStyle { 0 };
    std::string m_title;
    std::map<UINT_PTR, int> m_timers;  // our id -> Qt timer id
    QImage m_backing;
    QRegion m_invalid;
    QRegion m_paintRegion;
    bool m_inDestroy { false };
    std::shared_ptr<bool> m_alive;
};

// Paints inside WM_PAINT: draws on the window's backing store, clipped to the
// region being painted.
class CPaintDC;
// Draws on the window at any time (the result shows at once).
class CClientDC;

// Cursors.
enum class CursorShape { Arrow, Wait, Cross, Hand, SizeAll, Blank, Custom };
void SetCursorShape(CursorShape shape);

// Frame metrics the window layer uses everywhere, with fixed values.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
int GetSystemMetrics(int index);

// The outer frame's extra size for a top-level style: left, top (with caption), right, bottom.
RECT FrameInsets(DWORD style);

// While a modal loop runs every other window of the program takes no input: the
// scope disables each top-level window that is enabled when it opens (the modal
// window itself excepted) and enables them again when it ends. Modal dialogs and
// the plain message boxes both open one, so nested boxes block what lies under
// them, whoever owns them.
class CModalScope {
public:
    explicit CModalScope(QWidget* modal);
    ~CModalScope();
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;

    // How many modal loops are running now.
    static int Depth();

private:
    std::vector<QPointer<QWidget>> m_disabled;
};

// Ends the message loop (and every modal loop running inside it).
void PostQuitMessage(int exitCode);
bool QuitPosted();
void ResetQuitForTesting();

// Tests: replaces the out-of-memory report of the message dispatch.
void SetOutOfMemoryReporterForTesting(std::function<void()> reporter);

// Drops mouse input that reached the queue before this call: such events carry
// an older timestamp than the moment of the call and are thrown away on arrival.
void FlushQueuedMouseInput();
