/*
 * Checks that windows built on Qt behave as Windows programs expect: message order, timers, modal
 * dialogs, double clicks, mouse capture, drawing and frame size. A recording window logs what
 * reaches its window procedure, and the tests drive it with posted messages, made-up Qt events or
 * short runs of the event loop, then compare the log. Modal calls block, so tests act from inside
 * them through a hook or a timer. The application object is shared by the whole process, and the
 * fixture clears the quit state before each test.
 */
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

#include "platform/window/App.h"
#include "platform/window/DCs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/Dialog.h"
#include "platform/window/Wnd.h"

namespace {

// Qt allows one application object per process and keeps referring to argc and argv, so all of
// them are static. The first call creates the application and later calls return the same one.
QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// A message is logged first, then passed to onMessage, then to CWnd. A callback that throws
// therefore still leaves its message in the log, but CWnd never sees it.
class RecordingWnd : public CWnd {
public:
    std::vector<Received> log;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Painting, creation and mouse moves can arrive without a test asking for them, so they
        // stay out of the log and exact comparisons hold. onMessage still gets them.
        if (message != WM_PAINT && message != WM_CREATE && message != WM_MOUSEMOVE)
            log.push_back({ message, wParam, lParam });
        if (onMessage)
            onMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs a real event loop for about this many milliseconds, so timers can fire. The timer is set
// before exec, which blocks until it quits.
void ProcessFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Handling one event may post another, so a single pass might not be enough. This does not wait
// for timers that are not yet due.
void ProcessPending()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class WindowLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // A quit request outlasts the loop it ended. Without this reset, a modal dialog in a later
        // test would return -1 at once.
        ResetQuitForTesting();
    }
};

TEST_F(WindowLayer, PostedMessagesArriveInOrderAfterSentOnes)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 50, 50, nullptr));
    wnd.PostMessage(WM_USER + 1, 1, 10);
    wnd.PostMessage(WM_USER + 2, 2, 20);
    wnd.SendMessage(WM_USER + 3, 3, 30);
    // Both posted messages are still queued here, although they were issued first.
    ASSERT_EQ(wnd.log.size(), 1u);  // the sent one is a direct call
    ProcessPending();
    std::vector<Received> expected { { WM_USER + 3, 3, 30 }, { WM_USER + 1, 1, 10 }, { WM_USER + 2, 2, 20 } };
    EXPECT_EQ(wnd.log, expected);
}

TEST_F(WindowLayer, PostToADeletedWindowIsDropped)
{
    int delivered = 0;
    {
        // The inner block destroys the window while its message is still queued. Delivery
        // afterwards would reach a dead object, so the message has to be dropped. The counter
        // lives outside the block and can be read later.
        RecordingWnd wnd;
        wnd.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 50, 50, nullptr);
        wnd.onMessage = [&](UINT m, WPARAM, LPARAM) {
            if (m == WM_USER + 7)
                ++delivered;
        };
        EXPECT_TRUE(wnd.PostMessage(WM_USER + 7));
    }
    ProcessPending();
    EXPECT_EQ(delivered, 0);

    RecordingWnd never;
    EXPECT_FALSE(never.PostMessage(WM_USER + 7));  // no window yet
}

// Both windows use id 1, and each must get its own ticks. Timer 2 is killed before the loop first
// runs, so it never ticks, and killing it again returns false.
TEST_F(WindowLayer, TimersAreKeptByIdPerWindow)
{
    RecordingWnd a, b;
    a.CreateEx(0, 0, "a", WS_POPUP, 0, 0, 10, 10, nullptr);
    b.CreateEx(0, 0, "b", WS_POPUP, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(a.SetTimer(1, 10), 1u);
    EXPECT_EQ(b.SetTimer(1, 10), 1u);
    EXPECT_EQ(a.SetTimer(2, 10), 2u);
    EXPECT_TRUE(a.KillTimer(2));
    EXPECT_FALSE(a.KillTimer(2));
    // Sixty milliseconds leave room for several ticks of 10, but the checks ask for at least one,
    // as timers may run late on a busy machine.
    ProcessFor(60);
    auto count = [](const RecordingWnd& w, WPARAM id) {
        return std::count(w.log.begin(), w.log.end(), Received { WM_TIMER, id, 0 });
    };
    EXPECT_GT(count(a, 1), 0);
    EXPECT_GT(count(b, 1), 0);
    EXPECT_EQ(count(a, 2), 0);
    a.KillTimer(1);
    b.KillTimer(1);
}

// A dialog set up in code: it gives itself a size, counts its set-ups and lets a test step in
// through onInit before it is shown.
class ModalDialog : public CDialog {
public:
    using CDialog::CDialog;
    std::function<void(ModalDialog*)> onInit;
    int inits = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++inits;
        MoveWindow(0, 0, 100, 80);
        if (onInit)
            onInit(this);
        return TRUE;
    }
};

TEST_F(WindowLayer, ModalDialogsNestAndDisableTheirOwner)
{
    RecordingWnd owner;
    owner.CreateEx(0, 0, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr);
    ModalDialog outer(&owner);
    ModalDialog inner(&outer);
    bool ownerEnabledInside = true, outerEnabledInside = true;
    int innerResult = 0;
    // The hook runs inside DoModal for whichever dialog has just opened. The outer dialog's call
    // opens the inner one, whose own call ends it with 9; only then does the outer dialog end with
    // 5.
    CDialog::SetModalHookForTesting([&](CDialog* dialog) {
        if (dialog == &outer) {
            ownerEnabledInside = owner.IsWindowEnabled();
            innerResult = inner.DoModal();
            outer.EndDialog(5);
        } else if (dialog == &inner) {
            outerEnabledInside = outer.IsWindowEnabled();
            inner.EndDialog(9);
        }
    });
    EXPECT_EQ(outer.DoModal(), 5);
    // The hook refers to local variables, so it is cleared before they go out of scope.
    CDialog::SetModalHookForTesting({});
    EXPECT_EQ(innerResult, 9);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_FALSE(outerEnabledInside);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_FALSE(outer.IsWindow());
}

// A plain message box blocks the program's windows as a modal dialog does.
TEST_F(WindowLayer, PlainMessageBoxesBlockEveryWindowWhileOpen)
{
    RecordingWnd frame;
    frame.CreateEx(0, 0, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr);
    RecordingWnd other;
    other.CreateEx(0, 0, "other", WS_POPUP | WS_VISIBLE, 210, 0, 200, 200, nullptr);
    bool frameBlocked = false, otherBlocked = false;
    // MessageBoxA does not return until the box is closed, so the timer is started first and fires
    // within the box's own loop. It notes the state of both windows, then finds the box among the
    // top-level widgets and closes it.
    QTimer::singleShot(50, [&] {
        frameBlocked = !frame.IsWindowEnabled();
        otherBlocked = !other.IsWindowEnabled();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->done(QMessageBox::Ok);
    });
    // The test needs a real QMessageBox on screen, so no hook may be set.
    SetMessageBoxHookForTesting({});
    MessageBoxA(&frame, "text", "caption", MB_OK);
    EXPECT_TRUE(frameBlocked);
    EXPECT_TRUE(otherBlocked);
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_TRUE(other.IsWindowEnabled());
}

TEST_F(WindowLayer, SetUpThatEndsTheDialogNeverShowsIt)
{
    ModalDialog dialog;
    bool shown = false;
    // EndDialog is called during set-up, before the dialog is shown. DoModal must still return its
    // value, 3, without ever reaching the modal hook.
    dialog.onInit = [](ModalDialog* d) { d->EndDialog(3); };
    CDialog::SetModalHookForTesting([&](CDialog*) { shown = true; });
    EXPECT_EQ(dialog.DoModal(), 3);
    CDialog::SetModalHookForTesting({});
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialog.inits, 1);
}

TEST_F(WindowLayer, CloseBoxAndKeysDoNotCloseOurDialogs)
{
    ModalDialog dialog;
    bool stillOpen = false;
    CDialog::SetModalHookForTesting([&](CDialog* d) {
        // The close request and both keys go straight to the widget. Pending events are then run,
        // so that a delayed close would also show before IsWindow is asked.
        d->GetSafeWidget()->close();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d->GetSafeWidget(), &enter);
        QCoreApplication::sendEvent(d->GetSafeWidget(), &escape);
        ProcessPending();
        stillOpen = d->IsWindow();
        // Nothing above ends the dialog, so without this call DoModal would not return.
        d->EndDialog(1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    CDialog::SetModalHookForTesting({});
    EXPECT_TRUE(stillOpen);
}

TEST_F(WindowLayer, QuitEndsNestedModalLoops)
{
    ModalDialog outer;
    ModalDialog inner;
    int innerResult = 0;
    // The quit is posted while both dialogs are open. The inner loop ends first with -1, and the
    // outer one must then end the same way although no one called EndDialog on it.
    CDialog::SetModalHookForTesting([&](CDialog* d) {
        if (d == &outer)
            innerResult = inner.DoModal();
        else
            PostQuitMessage(0);
    });
    EXPECT_EQ(outer.DoModal(), -1);
    CDialog::SetModalHookForTesting({});
    EXPECT_EQ(innerResult, -1);
    ModalDialog after;
    EXPECT_EQ(after.DoModal(), -1);  // nothing runs once the loop is ended
}

// Sends one mouse event directly to the widget, handled before the call returns. On release the
// set of held buttons is empty, since Qt reports the state after the event. A timestamp of 0
// leaves the event's own value in place.
void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, ulong timestamp = 0)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    if (timestamp)
        e.setTimestamp(timestamp);
    QCoreApplication::sendEvent(w, &e);
}

// Qt reports a double click as press, release, double click, release. With CS_DBLCLKS the third
// becomes WM_LBUTTONDBLCLK; without it the window gets a second WM_LBUTTONDOWN.
TEST_F(WindowLayer, DoubleClickComesInTheWindowsOrder)
{
    RecordingWnd withDbl, without;
    withDbl.CreateEx(0, CS_DBLCLKS, "a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr);
    without.CreateEx(0, 0, "b", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr);
    for (RecordingWnd* w : { &withDbl, &without }) {
        QWidget* widget = w->GetSafeWidget();
        SendMouse(widget, QEvent::MouseButtonPress, { 3, 4 }, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, { 3, 4 }, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonDblClick, { 3, 4 }, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, { 3, 4 }, Qt::LeftButton);
    }
    // The x value sits in the low word and y in the high word, so (3, 4) becomes 4 * 65536 + 3 =
    // 262147.
    const LPARAM at = MAKELPARAM(3, 4);
    std::vector<Received> dbl { { WM_LBUTTONDOWN, MK_LBUTTON, at }, { WM_LBUTTONUP, 0, at },
                                { WM_LBUTTONDBLCLK, MK_LBUTTON, at }, { WM_LBUTTONUP, 0, at } };
    std::vector<Received> plain { { WM_LBUTTONDOWN, MK_LBUTTON, at }, { WM_LBUTTONUP, 0, at },
                                  { WM_LBUTTONDOWN, MK_LBUTTON, at }, { WM_LBUTTONUP, 0, at } };
    EXPECT_EQ(withDbl.log, dbl);
    EXPECT_EQ(without.log, plain);
}

TEST_F(WindowLayer, CaptureMovesBetweenWindowsAndTellsTheOldOne)
{
    RecordingWnd a, b;
    a.CreateEx(0, 0, "a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr);
    b.CreateEx(0, 0, "b", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr);
    // SetCapture returns the previous holder: null at first, then a once b takes over. The window
    // that loses the capture is told by WM_CAPTURECHANGED, also when it is released with no
    // successor.
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &a);
    EXPECT_EQ(b.SetCapture(), &a);
    EXPECT_EQ(a.log.back().message, WM_CAPTURECHANGED);
    CWnd::ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(b.log.back().message, WM_CAPTURECHANGED);
}

TEST_F(WindowLayer, FlushDropsMouseInputQueuedBeforeIt)
{
    RecordingWnd w;
    w.CreateEx(0, 0, "w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr);
    QWidget* widget = w.GetSafeWidget();
    // Mouse input reaches the program with timestamps; one event tells the clock.
    SendMouse(widget, QEvent::MouseButtonPress, { 1, 1 }, Qt::LeftButton, 1000);
    SendMouse(widget, QEvent::MouseButtonRelease, { 1, 1 }, Qt::LeftButton, 1001);
    w.log.clear();
    // Moves the clock on between the last event and the flush. The event at 1001 ties Qt's
    // timestamps to real time, so about 20 ms later the flush falls near 1021: a press stamped
    // 1002 is older and dropped, one stamped 6001 is newer and kept.
    ProcessFor(20);
    FlushQueuedMouseInput();
    SendMouse(widget, QEvent::MouseButtonPress, { 2, 2 }, Qt::LeftButton, 1002);  // made before the flush
    EXPECT_TRUE(w.log.empty());
    SendMouse(widget, QEvent::MouseButtonPress, { 2, 2 }, Qt::LeftButton, 1001 + 5000);  // after it
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0].message, WM_LBUTTONDOWN);
}

TEST_F(WindowLayer, ClientDcXorDrawnTwiceRestoresThePixels)
{
    RecordingWnd w;
    w.CreateEx(0, 0, "w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr);
    {
        CClientDC dc(&w);
        dc.FillSolidRect(0, 0, 40, 40, RGB(10, 200, 30));
    }
    const QImage before = w.BackingStore().copy();
    // XOR with white flips every bit: RGB(10, 200, 30) becomes (245, 55, 225), and a second pass
    // brings it back. The null brush limits this to the outline.
    for (int i = 0; i < 2; ++i) {
        CClientDC dc(&w);
        dc.SetROP2(R2_XORPEN);
        dc.SetPen(PS_SOLID, 1, RGB(255, 255, 255));
        dc.SetNullBrush();
        dc.Rectangle(5, 5, 30, 25);
        // Without this check the test would also pass if nothing had been drawn.
        if (i == 0) {
            EXPECT_NE(w.BackingStore().pixel(5, 5), before.pixel(5, 5));
        }
    }
    EXPECT_EQ(w.BackingStore(), before);
}

TEST_F(WindowLayer, TopLevelFrameKeepsItsOuterGeometry)
{
    RecordingWnd w;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // The size passed in is that of the whole frame. The client area is what the frame leaves: 810
    // - 800 = 10 pixels less in width and 596 - 567 = 29 less in height.
    w.CreateEx(0, 0, "frame", style, 100, 50, 810, 596, nullptr);
    RECT outer, client;
    w.GetWindowRect(&outer);
    w.GetClientRect(&client);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.right - outer.left, 810);
    EXPECT_EQ(outer.bottom - outer.top, 596);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 567);
}

}  // namespace

namespace {
TEST_F(WindowLayer, RunningOutOfMemoryInAHandlerIsReportedAndTheLoopGoesOn)
{
    RecordingWnd w;
    w.CreateEx(0, 0, "w", WS_POPUP, 0, 0, 10, 10, nullptr);
    // The exception is thrown inside message handling, which runs from the Qt event loop. It must
    // be caught there and reported, or it would end the program.
    w.onMessage = [](UINT m, WPARAM, LPARAM) {
        if (m == WM_USER + 9)
            throw std::bad_alloc();
    };
    bool reported = false;
    SetOutOfMemoryReporterForTesting([&] { reported = true; });
    w.PostMessage(WM_USER + 9);
    // Queued behind the failing message, so its arrival proves that the loop carried on.
    w.PostMessage(WM_USER + 10);
    ProcessFor(50);
    SetOutOfMemoryReporterForTesting({});
    EXPECT_TRUE(reported);
    EXPECT_EQ(w.log.back().message, WM_USER + 10u);
}
}  // namespace

#include <QComboBox>

namespace {
TEST_F(WindowLayer, PlainQtControlsInsideAWindowSurviveItsDestruction)
{
    RecordingWnd parent;
    parent.CreateEx(0, 0, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr);
    RecordingWnd child;
    child.CreateEx(0, 0, "c", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, &parent);
    // The combo box is an ordinary Qt child that belongs to its parent widget, so the test must
    // not delete it. The child window object, by contrast, lives on the stack and outlives its own
    // window.
    auto* combo = new QComboBox(parent.GetSafeWidget());
    combo->addItem("x");
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_FALSE(child.IsWindow());
    // Lets any deletion or event left over from the destroyed windows run now, while both window
    // objects still exist.
    ProcessPending();
}
}  // namespace
