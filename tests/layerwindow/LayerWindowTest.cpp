// The layer window as a real child window on the offscreen platform: Qt mouse
// events give the same result as the tool logic driven directly, the frame is
// XOR-drawn on the window's picture, and the double-click report reaches the
// parent, also when the parent deletes the window from its handler.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "imaging/GvLayerWindow.h"
#include "platform/window/App.h"

// ParentWnd below compares incoming messages with WM_LAYER_DBLCLK, so both constants must hold the
// same number; if they drift apart the build stops here instead of the reports going unnoticed.
static_assert(GV_LAYER_DBLCLK_MESSAGE == WM_LAYER_DBLCLK);

namespace {

// The function statics make the first call create the application and every later call return the
// same one. argc and argv are static too, because Qt keeps referring to them for as long as the
// application lives.
QApplication* EnsureApp()
{
    static int argc = 1;
    static char name[] = "layer_window_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = CreateQtApplication(argc, argv);
    return app;
}

// Runs several passes, so that events posted by a handler in one pass still get their turn in a
// later one.
void ProcessPending()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class ParentWnd : public CWnd {
public:
    std::vector<WPARAM> reports;
    std::function<void(WPARAM)> onReport;
    // Swallows the layer report with result 0 and leaves everything else to CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LAYER_DBLCLK) {
            // The report is stored before the handler runs, so it is counted even when the handler
            // deletes the sending window.
            reports.push_back(wParam);
            if (onReport)
                onReport(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A card with a background, a photo and a drawing layer.
void Fill(CGvLayerCanvas& canvas)
{
    auto* background = new CGvDib24;
    background->Create(200, 120, 0xFF2050A0);
    canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, 200, 120, background);
    // The two full-size layers, 0 and 10, are locked. The tests expect a press at (50, 35) to
    // select layer 1, the only unlocked layer, although layer 10 covers that point as well.
    canvas.SetLayerLocked(0, 1);
    auto* photo = new CGvDib24;
    photo->Create(40, 30, 0xFFE0C040);
    // The photo covers x 30 to 69 and y 20 to 49. The tests build on this: (50, 35) is its centre
    // and (70, 50) its bottom-right corner.
    canvas.SetLayer(1, GV_LAYER_DIB24, 30, 20, 40, 30, photo);
    auto* drawing = new CGvDib32;
    // Filled with 0, so its alpha is zero as well and the photo and background stay visible
    // through it until something is drawn.
    drawing->Create(200, 120, 0u);
    drawing->GetBrush().SetSize(4);
    drawing->GetBrush().SetColour(0xFFFF0000);
    canvas.SetLayer(10, GV_LAYER_DIB32, 0, 0, 200, 120, drawing);
    canvas.SetLayerLocked(10, 1);
    canvas.Redraw(1);
}

// Host for tool logic that runs without a window. Drawing and cursor calls do nothing, but the
// capture is really tracked, so HoldsCapture answers according to the last capture or release.
struct NullHost : CGvLayerToolHost {
    void XorFrame(const RECT&, int) override { }
    void ShowCanvas(BYTE) override { }
    void ShowCursor(const GvCursorChoice&) override { }
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }
    bool HoldsCapture() override { return captured; }
    void ReportDoubleClick(int) override { }
    bool captured { false };
};

struct Step {
    QEvent::Type type;
    int x, y;
    // For a move this is the button held down during it, or NoButton; for the other types it is
    // the button that changes.
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys { Qt::NoModifier };
};

void Send(QWidget* widget, const Step& s)
{
    const QPointF local(s.x, s.y);
    const Qt::MouseButtons held = s.type == QEvent::MouseButtonRelease || s.type == QEvent::MouseMove
        ? (s.button == Qt::NoButton ? Qt::NoButton : Qt::MouseButtons(s.button))
        : Qt::MouseButtons(s.button);
    // Qt's convention: a move names no changed button and only lists the held ones, while a
    // release names its button but no longer lists it as held.
    QMouseEvent event(s.type, local, widget->mapToGlobal(local), s.type == QEvent::MouseMove ? Qt::NoButton : s.button,
                      s.type == QEvent::MouseButtonRelease ? Qt::NoButton : held, s.keys);
    // sendEvent returns only after the widget has handled the event, so a test may check the
    // result right after Send, and the event can live on the stack.
    QCoreApplication::sendEvent(widget, &event);
}

// The same step as a window message for the tool logic.
void Feed(CGvLayerTools& tools, const Step& s)
{
    UINT message = WM_MOUSEMOVE;
    WPARAM keys = s.keys & Qt::ShiftModifier ? MK_SHIFT : 0;
    if (s.keys & Qt::ControlModifier)
        keys |= MK_CONTROL;
    // A press or double-click carries MK_LBUTTON, a release does not because the button is already
    // up, and a move carries it only when the step says the button is held.
    switch (s.type) {
    case QEvent::MouseButtonPress: message = WM_LBUTTONDOWN, keys |= MK_LBUTTON; break;
    case QEvent::MouseButtonDblClick: message = WM_LBUTTONDBLCLK, keys |= MK_LBUTTON; break;
    case QEvent::MouseButtonRelease: message = WM_LBUTTONUP; break;
    default:
        if (s.button == Qt::LeftButton)
            keys |= MK_LBUTTON;
        break;
    }
    tools.OnMouseMessage(message, keys, s.x, s.y);
}

class LayerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        // The parent needs its own window before the layer window can be created as its child.
        ASSERT_TRUE(parent.CreateEx(0, 0, "card", WS_POPUP | WS_VISIBLE, 0, 0, 240, 160, nullptr));
        window = new CGvLayerWindow(&parent, 10, 10, 200, 120);
        Fill(window->canvas);
        window->Redraw(1);
        ProcessPending();
    }
    void TearDown() override
    {
        // The pointer is null after the test whose handler deletes the window, and deleting null
        // does nothing. The child goes before its parent.
        delete window;
        parent.DestroyWindow();
        ProcessPending();
    }
    ParentWnd parent;
    CGvLayerWindow* window { nullptr };
};

// Sends each step both to the real window and to a second canvas with its own tool logic, then
// compares layer geometry and pixels.
TEST_F(LayerWindow, QtMouseEventsGiveTheSameResultAsTheToolLogic)
{
    CGvLayerCanvas twin;
    ASSERT_TRUE(twin.Create(200, 120, 0u));
    Fill(twin);
    NullHost host;
    CGvLayerTools tools(twin, host);

    const Qt::MouseButton L = Qt::LeftButton, N = Qt::NoButton;
    const std::vector<Step> select = {
        { QEvent::MouseMove, 50, 35, N },           { QEvent::MouseButtonPress, 50, 35, L },
        { QEvent::MouseButtonRelease, 50, 35, L },  { QEvent::MouseMove, 70, 50, N },  // bottom-right corner
        { QEvent::MouseButtonPress, 70, 50, L },    { QEvent::MouseMove, 90, 58, L, Qt::ShiftModifier },
        { QEvent::MouseButtonRelease, 90, 58, L, Qt::ShiftModifier },
        { QEvent::MouseMove, 50, 35, N },           { QEvent::MouseButtonPress, 50, 35, L },
        { QEvent::MouseMove, 80, 60, L },           { QEvent::MouseButtonRelease, 80, 60, L },
    };
    for (const Step& s : select) {
        Send(window->GetSafeWidget(), s);
        Feed(tools, s);
    }
    ASSERT_EQ(tools.GetSelectedLayer(), 1);
    EXPECT_EQ(window->Tools().GetSelectedLayer(), 1);
    const GvLayer& a = window->canvas.layers[1];
    const GvLayer& b = twin.layers[1];
    EXPECT_EQ(std::vector<int>({ a.x, a.y, a.width, a.height }), std::vector<int>({ b.x, b.y, b.width, b.height }));
    // Worked through: dragging the corner from (70, 50) to (90, 58) widens 40 to 60, and with
    // Shift the height follows the 4:3 proportion to 45 rather than 38. Moving from (50, 35) to
    // (80, 60) then shifts the origin (30, 20) by (30, 25) to (60, 45).
    EXPECT_EQ(std::vector<int>({ a.x, a.y, a.width, a.height }), std::vector<int>({ 60, 45, 60, 45 }));

    // A freehand stroke on the drawing layer.
    window->SetTool(GV_TOOL_PSETLINE);
    window->SelectLayer(10, 0);
    tools.SetTool(GV_TOOL_PSETLINE);
    tools.SelectLayer(10, 0);
    const std::vector<Step> stroke = { { QEvent::MouseButtonPress, 20, 100, L }, { QEvent::MouseMove, 60, 90, L },
                                       { QEvent::MouseMove, 120, 105, L }, { QEvent::MouseButtonRelease, 120, 105, L } };
    for (const Step& s : stroke) {
        Send(window->GetSafeWidget(), s);
        Feed(tools, s);
    }
    twin.Redraw(0);
    int painted = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            // ASSERT ends the test at the first differing pixel, instead of reporting up to 24000
            // of them.
            ASSERT_EQ(window->canvas.GetPixel(x, y), twin.GetPixel(x, y)) << x << "," << y;
            // The mask drops the alpha byte. Neither the background nor the photo is pure red, so
            // only the stroke is counted.
            painted += (window->canvas.GetPixel(x, y) & 0xFFFFFF) == 0xFF0000;
        }
    // The stroke runs from x 20 to 120 with a brush of size 4; 300 pixels correspond to 100
    // columns of three, which rules out a few isolated dots.
    EXPECT_GT(painted, 100 * 3);
}

TEST_F(LayerWindow, TheFrameIsInvertedOnTheWindowAndTheCanvasShown)
{
    window->SelectLayer(1, 1);
    ProcessPending();
    const QImage shown = window->GetSafeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the photo, away from the frame: the photo's colour.
    EXPECT_EQ(shown.pixel(50, 35) & 0xFFFFFF, 0xE0C040u);
    EXPECT_EQ(shown.pixel(150, 100) & 0xFFFFFF, 0x2050A0u);
    // The corner squares of the frame invert what lies below them.
    EXPECT_EQ(shown.pixel(30, 20) & 0xFFFFFF, ~0xE0C040u & 0xFFFFFF);
    // This point lies three pixels up and left of the photo's corner, over the background, so the
    // square must reach outside the layer and invert that colour too.
    EXPECT_EQ(shown.pixel(27, 17) & 0xFFFFFF, ~0x2050A0u & 0xFFFFFF);
    // A repaint keeps exactly one frame on the screen.
    window->Invalidate();
    ProcessPending();
    const QImage again = window->GetSafeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inverting twice restores the picture, so a repaint that drew the frame over an existing one
    // would erase it and this comparison would fail.
    EXPECT_EQ(again, shown);
    // Deselecting must take the inversion away, which the photo's own colour at its corner then
    // shows.
    window->SelectLayer(-1, 0);
    ProcessPending();
    const QImage clean = window->GetSafeWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(clean.pixel(30, 20) & 0xFFFFFF, 0xE0C040u);
}

TEST_F(LayerWindow, ADoubleClickReachesTheParentWithTheLayer)
{
    const Qt::MouseButton L = Qt::LeftButton;
    // In a double-click the second press arrives as MouseButtonDblClick, so the sequence has one
    // plain press but two releases.
    for (const Step& s : std::vector<Step> { { QEvent::MouseButtonPress, 50, 35, L },
                                             { QEvent::MouseButtonRelease, 50, 35, L },
                                             { QEvent::MouseButtonDblClick, 50, 35, L },
                                             { QEvent::MouseButtonRelease, 50, 35, L } })
        Send(window->GetSafeWidget(), s);
    EXPECT_EQ(parent.reports, std::vector<WPARAM>({ 1 }));
    EXPECT_EQ(window->Tools().GetSelectedLayer(), 1);
    EXPECT_FALSE(window->Tools().IsLeftDragging());
}

TEST_F(LayerWindow, TheParentMayDeleteTheWindowFromItsHandler)
{
    const Qt::MouseButton L = Qt::LeftButton;
    // The deletion happens while the window's own mouse event is still being handled; the code
    // that sent the report must cope with its object being gone when the call returns.
    parent.onReport = [&](WPARAM) {
        delete window;
        window = nullptr;
    };
    // Taken beforehand because window becomes null in the handler. The double-click is the last
    // step, so nothing is sent to the widget after that.
    QWidget* widget = window->GetSafeWidget();
    for (const Step& s : std::vector<Step> { { QEvent::MouseButtonPress, 50, 35, L },
                                             { QEvent::MouseButtonRelease, 50, 35, L },
                                             { QEvent::MouseButtonDblClick, 50, 35, L } })
        Send(widget, s);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(parent.reports.size(), 1u);
    ProcessPending();
}

TEST_F(LayerWindow, LosingTheCaptureToAnotherWindowEndsTheDrag)
{
    window->SelectLayer(1, 1);
    const Qt::MouseButton L = Qt::LeftButton;
    Send(window->GetSafeWidget(), { QEvent::MouseMove, 50, 35, Qt::NoButton });
    Send(window->GetSafeWidget(), { QEvent::MouseButtonPress, 50, 35, L });
    Send(window->GetSafeWidget(), { QEvent::MouseMove, 90, 60, L });
    EXPECT_TRUE(window->Tools().IsLeftDragging());
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, 0, "other", WS_POPUP, 0, 0, 10, 10, nullptr));
    // Taking the capture must end the drag at once: the check follows without running the event
    // loop.
    other.SetCapture();
    EXPECT_FALSE(window->Tools().IsLeftDragging());
    CWnd::ReleaseCapture();
    // The late release must not finish the drag. Had it counted, the offset (40, 25) would have
    // put the photo at (70, 45) instead of leaving it at (30, 20).
    Send(window->GetSafeWidget(), { QEvent::MouseButtonRelease, 90, 60, L });
    EXPECT_EQ(window->canvas.layers[1].x, 30);  // the drag did not land
    const RECT f = window->Tools().GetFrame();
    EXPECT_EQ(f.left, 30);  // and the frame is back on its layer
    other.DestroyWindow();
}

}  // namespace
