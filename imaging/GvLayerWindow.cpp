// Layer window: the Qt-facing half of the canvas editor. The message handlers
// pass mouse messages to the tool logic and come back only while the window
// still exists: the parent's double-click handler may delete it.
#include "imaging/GvLayerWindow.h"

#include <QWidget>

#include "imaging/GvDCSurface.h"
#include "platform/gdi/DC.h"
#include "platform/window/DCs.h"

namespace {
constexpr DWORD kClipSiblings = 0x04000000;  // WS_CLIPSIBLINGS: siblings never overlap here
constexpr COLORREF kWhite = 0xFFFFFF;

Qt::CursorShape QtCursor(GvCursor cursor)
{
    switch (cursor) {
    case GvCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case GvCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case GvCursor::SizeWE: return Qt::SizeHorCursor;
    case GvCursor::SizeNS: return Qt::SizeVerCursor;
    case GvCursor::SizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}
}  // namespace

// Inverts by XOR with white, so no copy of the picture beneath is kept. To move a frame, draw the
// old one again with its old rectangle and style before drawing the new one.
void GvDrawXorFrame(CDC* dc, const RECT& f, int style)
{
    if (!dc)
        return;
    const int oldRop = dc->SetROP2(R2_XORPEN);
    dc->SetPen(PS_SOLID, 1, kWhite);
    if (style == GV_FRAME_SELECTION) {
        // A square is seven one-pixel rows of the solid pen (the line's end
        // point is left out), so its pixels are inverted once each.
        const POINT corners[] = { { f.left, f.top }, { f.right, f.top }, { f.left, f.bottom }, { f.right, f.bottom } };
        for (const POINT& c : corners)
            for (int y = c.y - 3; y < c.y + 4; ++y) {
                dc->MoveTo(c.x - 3, y);
                dc->LineTo(c.x + 4, y);
            }
        dc->SetPen(PS_DASH, 1, kWhite);
        auto side = [dc](int x0, int y0, int x1, int y1) {
            if (x1 < x0 || y1 < y0)
                return;  // too small a frame: the squares meet
            dc->MoveTo(x0, y0);
            dc->LineTo(x1, y1);
        };
        // LineTo leaves out its end point, so each side keeps one pixel clear of the squares: with
        // left 10 and right 30 the squares cover 7-13 and 27-33, the top side 15-25. A frame under
        // 9 pixels long gets no side in that direction.
        side(f.left + 5, f.top, f.right - 4, f.top);
        side(f.left + 5, f.bottom, f.right - 4, f.bottom);
        side(f.left, f.top + 5, f.left, f.bottom - 4);
        side(f.right, f.top + 5, f.right, f.bottom - 4);
    } else {
        CGvDCSurface surface;
        surface.SetDC(dc);
        surface.GetBrush().SetMode(GV_BRUSH_INVERT);
        if (style == GV_FRAME_LINE)
            surface.Line(f.left, f.top, f.right, f.bottom);
        else if (style == GV_FRAME_BOX)
            surface.Box(f.left, f.top, f.right, f.bottom);
        else
            surface.Ellipse(f.left, f.top, f.left - f.right, f.top - f.bottom);
    }
    dc->SetPen(PS_SOLID, 0, 0);
    // The caller goes on using this context: OnPaint draws the canvas and a second frame on it.
    dc->SetROP2(oldRop);
}

// The canvas is declared before m_tools, so the tools get a reference to a finished object and are
// destroyed before it. The cast is needed because the host base is private and make_unique could
// not convert to it. Both pointers are set before CreateEx, as a message handled during creation
// would already use them.
CGvLayerWindow::CGvLayerWindow(CWnd* parent, int x, int y, int width, int height, int canvasWidth, int canvasHeight)
    : m_tools(std::make_unique<CGvLayerTools>(canvas, static_cast<CGvLayerToolHost&>(*this)))
    , m_alive(std::make_shared<bool>(true))
{
    CreateEx(0, CS_DBLCLKS, "GvLayerWindow", WS_CHILD | WS_VISIBLE | kClipSiblings, x, y, width, height, parent);
    canvas.Create(canvasWidth == -1 ? width : canvasWidth, canvasHeight == -1 ? height : canvasHeight, 0u);
    canvas.SetViewSize(width, height);
    m_tools->SetTool(GV_TOOL_SELECT);
    Invalidate();
    UpdateWindow();
}

// The flag drops first, for handlers further up the stack that hold a copy of it. The members
// still exist in this body, so a message raised by the calls below still finds m_tools.
CGvLayerWindow::~CGvLayerWindow()
{
    *m_alive = false;
    if (GetCapture() == this)
        ReleaseCapture();
    DestroyWindow();
}

void CGvLayerWindow::MoveResize(int x, int y, int width, int height, int canvasWidth, int canvasHeight)
{
    const bool position = x != -1 && y != -1;
    const bool size = width != -1 && height != -1;
    RECT client {};
    GetClientRect(&client);
    if (position || size) {
        RECT r {};
        GetWindowRect(&r);
        MoveWindow(position ? x : r.left, position ? y : r.top, size ? width : client.right - client.left,
                   size ? height : client.bottom - client.top);
    }
    const int w = size ? width : client.right - client.left;
    const int h = size ? height : client.bottom - client.top;
    // The canvas is resized even on a plain move: with both canvas values -1 it takes the window's
    // size, so a canvas of another size must have that size passed again.
    canvas.Resize(canvasWidth != -1 ? canvasWidth : w, canvasHeight != -1 ? canvasHeight : h);
    if (size)
        canvas.SetViewSize(width, height);
    Redraw(0);
}

LRESULT CGvLayerWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        // The local copy keeps the flag readable after the window, and its own m_alive, have been
        // deleted inside the call.
        auto alive = m_alive;
        // The coordinates are signed: during a captured drag the mouse may be left of or above the
        // window, and a low word of 0xFFFB means x = -5.
        const bool kept = m_tools->OnMouseMessage(message, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (!kept || !*alive)
            return 0;  // the window is gone
        break;
    }
    case WM_CAPTURECHANGED:
        m_tools->OnCaptureLost();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CGvLayerWindow::OnPaint()
{
    CPaintDC dc(this);
    const CGvLayerTools& tools = *m_tools;
    // Pixels that the view does not repaint are inverted twice and keep the frame they already
    // show; repainted ones lose it and get it back from the second call.
    if (tools.IsFrameShown())
        GvDrawXorFrame(&dc, tools.GetFrame(), tools.GetFrameStyle());
    const RECT& clip = dc.m_rcPaint;
    if (clip.right > clip.left && clip.bottom > clip.top)
        canvas.DrawViewRect(&dc, 0, 0, clip.left, clip.top, clip.right, clip.bottom);
    if (tools.IsFrameShown())
        GvDrawXorFrame(&dc, tools.GetFrame(), tools.GetFrameStyle());
}

void CGvLayerWindow::XorFrame(const RECT& frame, int style)
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    GvDrawXorFrame(&dc, frame, style);
}

void CGvLayerWindow::ShowCanvas(BYTE all)
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    canvas.DrawView(&dc, 0, 0, all);
}

void CGvLayerWindow::ShowCursor(const GvCursorChoice& cursor)
{
    if (QWidget* widget = GetSafeWidget())
        widget->setCursor(QtCursor(cursor.shown));
}

void CGvLayerWindow::CaptureMouse()
{
    SetCapture();
}

void CGvLayerWindow::ReleaseMouse()
{
    // Leaves a capture held by another window alone.
    if (GetCapture() == this)
        ReleaseCapture();
}

bool CGvLayerWindow::HoldsCapture()
{
    return GetCapture() == this;
}

void CGvLayerWindow::ReportDoubleClick(int layer)
{
    // Nothing may follow the send, since this object may be gone when it returns.
    if (CWnd* parent = GetParent())
        parent->SendMessage(GV_LAYER_DBLCLK_MESSAGE, static_cast<WPARAM>(layer), 0);
}
