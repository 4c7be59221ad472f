/*
 * Carries a message-based window model on Qt widgets. While its window exists, a CWnd has a
 * CWndWidget, whose events Dispatch turns into messages that SendMessage hands to WindowProc;
 * posted messages travel through Qt's event queue first. Drawing goes into the image m_backing,
 * which paintEvent copies to the screen after a WM_PAINT for the region in m_invalid. A handler
 * may delete its own CWnd, so CreateEx, DestroyWindow and paintEvent check a copy of m_alive
 * before they go on. Capture, the quit flag and the modal depth are shared by the whole process.
 */
#include "platform/window/Wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/window/App.h"
#include "platform/window/DCs.h"
#include "platform/window/WndWidget.h"

namespace {
CWnd* g_capture = nullptr;
// Stays set after the loops have ended, so that no new modal dialog and no message loop starts
// while the program winds down.
bool g_quitPosted = false;
// Number of living CModalScope objects; messages are held back while it is above 0.
int g_modalDepth = 0;

// Messages held while modal loops run, posted when the last one has returned.
struct HeldMessage {
    // Becomes null when the widget is deleted while the message waits; the message is then
    // dropped.
    QPointer<QWidget> target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<HeldMessage>& HeldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

// Mouse events that were queued before a flush carry older timestamps.
struct MouseFlush : QObject {
    bool offsetKnown { false };
    // Event timestamps have a zero point of their own. This is the distance from our clock to
    // theirs, measured anew at each mouse event let through.
    qint64 offset { 0 };
    // Events stamped at or before this are swallowed; the smallest value lets everything pass.
    qint64 cutoff { std::numeric_limits<qint64>::min() };
    QElapsedTimer clock;
    MouseFlush() { clock.start(); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            qint64 ts = static_cast<qint64>(static_cast<QInputEvent*>(e)->timestamp());
            if (ts <= cutoff)
                return true;
            // An event stamped 5000 that arrives when the clock shows 1200 gives 3800. An event
            // that waited in the queue gives a smaller offset and so an earlier cutoff: the error
            // lets an old event pass and does not drop a new one.
            offset = ts - clock.elapsed();
            offsetKnown = true;
            return false;
        }
        default:
            return false;
        }
    }
};

// Returns null until Qt's application object exists, since the filter is installed on it. The
// widget constructor calls this so that mouse events are measured from the first window on, before
// a flush is wanted.
MouseFlush* Flush()
{
    static MouseFlush* flush = nullptr;
    if (!flush && qApp) {
        flush = new MouseFlush;
        flush->setParent(qApp);
        qApp->installEventFilter(flush);
    }
    return flush;
}

WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}
}  // namespace

// The static makes sure the type is registered once; Dispatch recognises posted messages by
// comparing with it.
QEvent::Type PostedMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CWndWidget::CWndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_wnd(wnd)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    // paintEvent covers the widget with the backing image, so clearing the background first would
    // only flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    Flush();
}

bool CWndWidget::MouseMessage(QEvent* event)
{
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint p = me->position().toPoint();
    // Packs x into the low and y into the high 16 bits, relative to the widget.
    const LPARAM lp = MAKELPARAM(p.x(), p.y());
    const bool dblclks = m_wnd->m_classStyle & CS_DBLCLKS;
    UINT message = 0;
    // Qt already includes the button in a press and leaves it out of its own release, as the
    // message flags need it.
    Qt::MouseButtons buttons = me->buttons();
    switch (event->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A window class without CS_DBLCLKS gets the second press of a double click as an ordinary
        // button-down, so no press is lost.
        const bool dbl = event->type() == QEvent::MouseButtonDblClick && dblclks;
        switch (me->button()) {
        case Qt::LeftButton: message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
        case Qt::RightButton: message = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: message = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
        // Other buttons have no message here; the event still counts as handled.
        default: return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        switch (me->button()) {
        case Qt::LeftButton: message = WM_LBUTTONUP; break;
        case Qt::RightButton: message = WM_RBUTTONUP; break;
        case Qt::MiddleButton: message = WM_MBUTTONUP; break;
        default: return true;
        }
        break;
    default:
        return false;
    }
    // The handler may delete the CWnd, so m_wnd is not used after this call.
    m_wnd->SendMessage(message, KeyFlags(buttons, me->modifiers()), lp);
    return true;
}

// The message dispatch catches running out of memory, as the class library did,
// reports it and goes on; nothing else is caught here.
static std::function<void()>& OutOfMemoryReporter()
{
    static std::function<void()> reporter;
    return reporter;
}

void SetOutOfMemoryReporterForTesting(std::function<void()> reporter)
{
    OutOfMemoryReporter() = std::move(reporter);
}

// A reporter that was set replaces the message box; without Qt's application object no box can be
// shown and nothing is reported.
static void ReportOutOfMemory()
{
    if (auto& reporter = OutOfMemoryReporter())
        reporter();
    else if (qApp)
        QMessageBox::critical(nullptr, QString(), QStringLiteral("Out of memory."));
}

bool CWndWidget::event(QEvent* event)
{
    try {
        return Dispatch(event);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return true;
    }
}

bool CWndWidget::Dispatch(QEvent* event)
{
    // ReleaseWidget deletes the widget later, so events can still arrive when no CWnd is behind
    // it; Qt handles those alone.
    if (!m_wnd)
        return QWidget::event(event);
    if (event->type() == PostedMessageEvent::EventType()) {
        auto* pm = static_cast<PostedMessageEvent*>(event);
        m_wnd->SendMessage(pm->message, pm->wParam, pm->lParam);
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning true consumes the event, which keeps it from travelling on to the parent
        // window.
        if (!isEnabled())
            return true;
        return MouseMessage(event);
    case QEvent::Timer: {
        const int qtId = static_cast<QTimerEvent*>(event)->timerId();
        // Looks up the program's timer id from Qt's. The loop is left right after the message,
        // since the handler may call KillTimer or SetTimer and change the map.
        for (const auto& [id, timer] : m_wnd->m_timers) {
            if (timer == qtId) {
                m_wnd->SendMessage(WM_TIMER, id, 0);
                return true;
            }
        }
        return QWidget::event(event);
    }
    case QEvent::Close:
        // A window that a modal box disables takes no close from the window
        // manager either: a second close question must not open over the first.
        if (event->spontaneous() && !isEnabled()) {
            event->ignore();
            return true;
        }
        // The window decides: the default handling destroys it.
        event->ignore();
        m_wnd->SendMessage(WM_CLOSE, 0, 0);
        return true;
    case QEvent::Resize:
        // The backing image takes the new size before Qt goes on with the resize, so a paint that
        // follows finds it matching.
        m_wnd->ResizeBackingStore();
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

void CWndWidget::paintEvent(QPaintEvent*)
{
    if (!m_wnd)
        return;
    auto alive = m_wnd->m_alive;
    if (!m_wnd->m_invalid.isEmpty()) {
        QRegion region = m_wnd->m_invalid;
        // Cleared before WM_PAINT is sent, so that an area the handler invalidates counts for the
        // next paint and is not lost.
        m_wnd->m_invalid = QRegion();
        m_wnd->DispatchPaint(region);
        if (!*alive || !m_wnd)
            return;
    }
    // The widget's painter opens only after WM_PAINT has drawn into the backing image, so the copy
    // shows the new content.
    QPainter painter(this);
    painter.drawImage(0, 0, m_wnd->m_backing);
}

// ---------------------------------------------------------------------------

namespace {
// The children that are our windows; plain Qt controls inside a window are left to Qt.
std::vector<CWndWidget*> OurWidgets(QWidget* parent, Qt::FindChildOptions options)
{
    std::vector<CWndWidget*> ours;
    for (QWidget* child : parent->findChildren<QWidget*>(options)) {
        if (auto* w = dynamic_cast<CWndWidget*>(child))
            ours.push_back(w);
    }
    return ours;
}
}  // namespace

CWnd::CWnd()
    : m_alive(std::make_shared<bool>(true))
{
}

// No WM_DESTROY is sent from here, because the derived part with its handlers is already gone. A
// class that needs the message calls DestroyWindow in its own destructor, as CDialog does.
CWnd::~CWnd()
{
    *m_alive = false;
    if (g_capture == this)
        g_capture = nullptr;
    ReleaseWidget();
}

// Climbs from a plain Qt control to the nearest enclosing window of ours; a null widget gives
// null.
CWnd* CWnd::FromWidget(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* w = dynamic_cast<const CWndWidget*>(widget))
            return w->Wnd();
    }
    return nullptr;
}

QWidget* CWnd::GetSafeWidget() const
{
    return m_widget;
}

// Width of the simulated frame on each side of the client area. With the metrics below, bx and by
// are 2 * 1 + 4 * 2 = 10 and the caption is 19, which gives left 5, top 24, right 5 and bottom 5.
// Child windows and windows without a caption have none.
RECT FrameInsets(DWORD style)
{
    if (!(style & WS_CAPTION) || (style & WS_CHILD))
        return RECT { 0, 0, 0, 0 };
    const int bx = 2 * GetSystemMetrics(SM_CXBORDER) + 4 * GetSystemMetrics(SM_CXEDGE);
    const int by = 2 * GetSystemMetrics(SM_CYBORDER) + 4 * GetSystemMetrics(SM_CYEDGE);
    const int caption = (style & WS_MAXIMIZE) ? 0 : GetSystemMetrics(SM_CYCAPTION);
    return RECT { bx / 2, by / 2 + caption, bx - bx / 2, by - by / 2 };
}

// With WS_CHILD the given window becomes the parent and holds the new widget; otherwise it is the
// owner, and the new window is a top-level one. Fails when this object already has a window.
BOOL CWnd::CreateEx(DWORD, UINT classStyle, const std::string& title, DWORD style, int x, int y, int cx, int cy,
                    CWnd* parent)
{
    if (m_widget)
        return FALSE;
    m_style = style;
    m_classStyle = classStyle;
    m_title = title;
    m_parent = (style & WS_CHILD) ? parent : nullptr;
    if (!(style & WS_CHILD))
        m_owner = parent;

    QWidget* parentWidget = (style & WS_CHILD) && parent ? parent->m_widget : nullptr;
    Qt::WindowFlags flags;
    if (!(style & WS_CHILD)) {
        if ((style & WS_CAPTION) && !(style & WS_MAXIMIZE)) {
            // CustomizeWindowHint turns off Qt's default decorations, so the frame has just the
            // parts the style asks for.
            flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
        } else {
            flags = Qt::Window | Qt::FramelessWindowHint;
        }
        if (m_owner)
            flags |= Qt::Dialog;
    }
    auto* widget = new CWndWidget(this, parentWidget, flags);
    m_widget = widget;
    widget->setWindowTitle(QString::fromLocal8Bit(title.c_str()));
    if (!(style & WS_CHILD) && m_owner && m_owner->m_widget) {
        // winId forces the native windows into being; before that windowHandle is null and no
        // transient parent could be set.
        widget->winId();
        QWidget* top = m_owner->m_widget->window();
        top->winId();
        if (widget->windowHandle() && top->windowHandle())
            widget->windowHandle()->setTransientParent(top->windowHandle());
    }
    // Size and backing image have to be there before WM_CREATE, whose handler may already measure
    // or draw.
    MoveWindow(x, y, cx, cy, FALSE);
    if (style & WS_DISABLED)
        widget->setEnabled(false);

    auto alive = m_alive;
    SendMessage(WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window or deleted this object. The flag is
    // tested first, as m_widget may be read only while the object lives.
    if (!*alive || !m_widget)
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// Separates the CWnd from its widget without sending a message. The CWnd objects of child windows
// are not deleted, they just lose their widgets.
void CWnd::ReleaseWidget()
{
    if (!m_widget)
        return;
    auto* widget = static_cast<CWndWidget*>(m_widget);
    m_widget = nullptr;
    widget->Detach();
    // Children's widgets go with it; their window objects see their widget gone.
    for (auto* child : OurWidgets(widget, Qt::FindChildrenRecursively)) {
        if (CWnd* w = child->Wnd()) {
            child->Detach();
            w->m_widget = nullptr;
        }
    }
    widget->hide();
    // This can run inside an event of this same widget, so deleting it directly would pull it away
    // under its caller.
    widget->deleteLater();
}

// The order matters: timers and capture stop first, WM_DESTROY arrives while the widget still
// exists, then the children go, then the widget. Returns FALSE without a window or when called
// again from one of its own handlers.
BOOL CWnd::DestroyWindow()
{
    if (!m_widget || m_inDestroy)
        return FALSE;
    m_inDestroy = true;
    auto alive = m_alive;
    for (const auto& [id, timer] : m_timers)
        m_widget->killTimer(timer);
    m_timers.clear();
    if (g_capture == this)
        ReleaseCapture();
    SendMessage(WM_DESTROY, 0, 0);
    // The handler deleted this object: its members must not be touched any more.
    if (!*alive)
        return TRUE;
    // Child windows first, as the original platform destroys them.
    for (auto* child : OurWidgets(m_widget, Qt::FindDirectChildrenOnly)) {
        // Released child widgets are deleted later, so the collected pointers hold throughout the
        // loop; one whose CWnd is already gone is passed over.
        if (CWnd* w = child->Wnd())
            w->DestroyWindow();
    }
    if (!*alive)
        return TRUE;
    ReleaseWidget();
    m_inDestroy = false;
    // The main window gone ends the program, as on the original platform.
    CWinApp* app = CWinApp::Current();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Comes last, because an override may delete the object.
    PostNcDestroy();
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

// WM_CLOSE destroys the window, so a class that wants to refuse closing has to handle the message
// itself, as CDialog does. Other messages return 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    default:
        return 0;
    }
}

// Qt takes over the event and discards it if the widget is deleted before delivery, so a message
// still queued then is lost.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_widget || !qApp)
        return FALSE;
    QCoreApplication::postEvent(m_widget, new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

BOOL CWnd::PostMessageAfterModalLoops(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_modalDepth == 0)
        return PostMessage(message, wParam, lParam);
    if (!m_widget || !qApp)
        return FALSE;
    HeldMessages().push_back(HeldMessage { m_widget, message, wParam, lParam });
    return TRUE;
}

// Disables and remembers just the windows that are still enabled. If dialog A over window M has
// disabled M, a box B over A disables A alone; when B ends, A is enabled again and M stays
// disabled until A ends too.
CModalScope::CModalScope(QWidget* modal)
{
    // Counted even without Qt's application object, since the destructor counts down in either
    // case.
    ++g_modalDepth;
    if (!qApp)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows of their own only: a child window goes with its parent.
        if (window == modal || window->parentWidget() || !window->isEnabled())
            continue;
        window->setEnabled(false);
        m_disabled.emplace_back(window);
    }
}

CModalScope::~CModalScope()
{
    for (const QPointer<QWidget>& window : m_disabled) {
        if (window)
            window->setEnabled(true);
    }
    if (--g_modalDepth > 0)
        return;
    std::vector<HeldMessage> held;
    // Swapping empties the shared list before the messages go out. They are queued and not sent,
    // so they run from the event loop and not inside this destructor.
    held.swap(HeldMessages());
    for (const HeldMessage& m : held) {
        if (m.target && qApp)
            QCoreApplication::postEvent(m.target, new PostedMessageEvent(m.message, m.wParam, m.lParam));
    }
}

int CModalScope::Depth()
{
    return g_modalDepth;
}

// Calls the handler directly and returns its result; by the time it returns, the handler may have
// deleted this object.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    if (!m_widget)
        return 0;
    // An id in use is replaced. Without this the old Qt timer would go on firing with no entry in
    // m_timers to stop it.
    KillTimer(id);
    int timer = m_widget->startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    if (!timer)
        return 0;
    m_timers[id] = timer;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return FALSE;
    // ReleaseWidget leaves m_timers as it is, so an entry can outlast the widget; then there is
    // only the entry to remove.
    if (m_widget)
        m_widget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

// Returns the previous holder. It is told only after g_capture has changed, so its handler already
// sees the new holder. Capturing again from the holder sends nothing.
CWnd* CWnd::SetCapture()
{
    CWnd* old = g_capture;
    if (old == this)
        return old;
    if (old && old->m_widget)
        old->m_widget->releaseMouse();
    g_capture = this;
    if (m_widget)
        m_widget->grabMouse();
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return old;
}

// Releases whichever window holds the capture, not just this one. g_capture is cleared before the
// message, so a handler that calls this again finds nothing to release.
BOOL CWnd::ReleaseCapture()
{
    CWnd* old = g_capture;
    if (!old)
        return TRUE;
    g_capture = nullptr;
    if (old->m_widget)
        old->m_widget->releaseMouse();
    old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* CWnd::GetCapture()
{
    return g_capture;
}

// A child's rectangle is its client area; for other windows it is the outer size including the
// frame. A captioned window of 100 x 100 gets a client area of 100 - 5 - 5 = 90 by 100 - 24 - 5 =
// 71. Negative results become 0.
BOOL CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL repaint)
{
    if (!m_widget)
        return FALSE;
    if (m_style & WS_CHILD) {
        m_widget->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    } else {
        RECT in = FrameInsets(m_style);
        const int w = std::max(0, static_cast<int>(cx - in.left - in.right));
        const int h = std::max(0, static_cast<int>(cy - in.top - in.bottom));
        // The fixed size keeps the user from resizing the window by its frame.
        m_widget->setFixedSize(w, h);
        m_widget->move(x + in.left, y + in.top);
    }
    ResizeBackingStore();
    if (repaint)
        Invalidate();
    return TRUE;
}

// Keeps the old picture at the top left, fills new area with black and marks the whole window for
// painting. When the size is unchanged, nothing is touched.
void CWnd::ResizeBackingStore()
{
    if (!m_widget)
        return;
    const QSize size = m_widget->size();
    if (m_backing.size() == size)
        return;
    // An empty window still gets a 1 x 1 image, because a painter cannot open on a null one.
    QImage fresh(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
    fresh.fill(Qt::black);
    if (!m_backing.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, m_backing);
    }
    m_backing = fresh;
    m_invalid = QRegion(0, 0, size.width(), size.height());
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    *rect = RECT { 0, 0, 0, 0 };
    if (!m_widget)
        return;
    QRect g = m_widget->geometry();
    if (m_style & WS_CHILD) {
        QPoint p = m_widget->mapToGlobal(QPoint(0, 0));
        *rect = RECT { p.x(), p.y(), p.x() + g.width(), p.y() + g.height() };
    } else {
        // Adds back the insets MoveWindow took off, which gives the outer rectangle.
        RECT in = FrameInsets(m_style);
        *rect = RECT { g.x() - in.left, g.y() - in.top, g.x() + g.width() + in.right, g.y() + g.height() + in.bottom };
    }
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    *rect = RECT { 0, 0, m_widget ? m_widget->width() : 0, m_widget ? m_widget->height() : 0 };
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int command)
{
    if (!m_widget)
        return FALSE;
    const bool wasVisible = m_widget->isVisible();
    switch (command) {
    case SW_HIDE: m_widget->hide(); break;
    case SW_SHOWMINIMIZED: m_widget->showMinimized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (m_widget->isMinimized())
            m_widget->showNormal();
        else
            m_widget->show();
        break;
    default: m_widget->show(); break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible();
}

void CWnd::UpdateWindow()
{
    // repaint paints before it returns, while Invalidate only asks for a later paint; with nothing
    // invalid the call does nothing.
    if (m_widget && !m_invalid.isEmpty() && m_widget->isVisible())
        m_widget->repaint();
}

// The erase flag has no effect here. m_invalid is kept besides Qt's own update region because
// paintEvent sends WM_PAINT only for what is recorded in it.
void CWnd::Invalidate(BOOL)
{
    if (!m_widget)
        return;
    m_invalid = QRegion(0, 0, m_widget->width(), m_widget->height());
    m_widget->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (!rect) {
        Invalidate(erase);
        return;
    }
    if (!m_widget)
        return;
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    m_invalid += r;
    m_widget->update(r);
}

// Returns whether the window was disabled before, and FALSE also when there is no window.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_widget)
        return FALSE;
    const bool wasDisabled = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

void CWnd::SetWindowText(const std::string& text)
{
    // Reading returns this copy, so the bytes come back as given, without passing through Qt's
    // conversion.
    m_title = text;
    if (m_widget)
        m_widget->setWindowTitle(QString::fromLocal8Bit(text.c_str()));
}

std::string CWnd::GetWindowText() const
{
    return m_title;
}

BOOL CWnd::IsIconic() const
{
    return m_widget && m_widget->isMinimized();
}

BOOL CWnd::SetForegroundWindow()
{
    if (!m_widget)
        return FALSE;
    m_widget->window()->raise();
    m_widget->window()->activateWindow();
    return TRUE;
}

void CWnd::SetFocus()
{
    if (m_widget)
        m_widget->setFocus();
}

void CWnd::DispatchPaint(const QRegion& region)
{
    // CPaintDC takes its clip and its bounding rectangle from this, so it has to be set before the
    // message.
    m_paintRegion = region;
    SendMessage(WM_PAINT, 0, 0);
}

// ---------------------------------------------------------------------------

void SetCursorShape(CursorShape shape)
{
    if (!qApp)
        return;
    Qt::CursorShape qt = Qt::ArrowCursor;
    switch (shape) {
    case CursorShape::Wait: qt = Qt::WaitCursor; break;
    case CursorShape::Cross: qt = Qt::CrossCursor; break;
    case CursorShape::Hand: qt = Qt::PointingHandCursor; break;
    case CursorShape::SizeAll: qt = Qt::SizeAllCursor; break;
    case CursorShape::Blank: qt = Qt::BlankCursor; break;
    default: break;
    }
    // Setting a cursor replaces the one shown; there is no stack to unwind.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The arrow is shown by having no override at all, which lets widgets with a cursor of their
    // own show it.
    if (qt != Qt::ArrowCursor)
        QApplication::setOverrideCursor(QCursor(qt));
}

// Apart from the screen size these are constants, so the frame arithmetic gives the same numbers
// on each desktop. Without a screen 1024 x 768 is assumed; an index not listed gives 0.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
        if (!screen)
            return index == SM_CXSCREEN ? 1024 : 768;
        return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

// The flag also covers the case where no loop is running yet: Run and DoModal test it before they
// start one.
void PostQuitMessage(int exitCode)
{
    g_quitPosted = true;
    if (qApp)
        QCoreApplication::exit(exitCode);
}

bool QuitPosted()
{
    return g_quitPosted;
}

void ResetQuitForTesting()
{
    if (g_quitPosted && qApp) {
        // Qt's own "quit now" stays set until an application loop has run.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    g_quitPosted = false;
}

// Drops the mouse events made up to now by setting the cutoff to the present in event time. With
// offset 3800 and the clock at 2000 it is 5800: an event stamped 5700 is swallowed, one stamped
// 5801 passes. Before a mouse event has been measured nothing is dropped.
void FlushQueuedMouseInput()
{
    MouseFlush* flush = Flush();
    if (!flush)
        return;
    if (flush->offsetKnown)
        flush->cutoff = flush->clock.elapsed() + flush->offset;
    else
        flush->cutoff = std::numeric_limits<qint64>::min();
}
