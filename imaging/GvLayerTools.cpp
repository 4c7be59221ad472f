// Tool logic of the layer window. Its hazards are the ones of any mouse state
// machine that lives across calls: a drag must end cleanly however the button
// state is lost (a tool change, the capture taken away), and the double-click
// report runs the parent's code, which may change the layers or destroy the
// window before it returns, so nothing is trusted afterwards without a check.
#include "imaging/GvLayerTools.h"

#include <cmath>

#include "imaging/GvLayerCanvas.h"

namespace {
// A double outside the int range has no defined cast, and DragStep can produce one from a very
// narrow frame's proportion. Fractions drop toward zero: 7.9 gives 7 and -7.9 gives -7. The lower
// limit is -2147483647, one short of the smallest int, so the result can be negated without
// overflow, as DragStep does.
int TruncToInt(double v)
{
    // NaN compares false with both limits below and would reach the cast, so it needs its own
    // test.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483647.0)
        return -2147483647;
    return static_cast<int>(v);
}

// Seven pixels count as a hit: around 100, from 97 to 103.
bool Within(int v, int centre)
{
    return v >= centre - 3 && v <= centre + 3;
}

const char* ToolCursorName(int tool)
{
    switch (tool) {
    case GV_TOOL_PSET:
    case GV_TOOL_PSETLINE: return "GVRES_CUR_PSET";
    case GV_TOOL_LINE: return "GVRES_CUR_LINE";
    case GV_TOOL_BOX:
    case GV_TOOL_BOXFILL: return "GVRES_CUR_BOX";
    case GV_TOOL_CIRCLE:
    case GV_TOOL_CIRCLEFILL: return "GVRES_CUR_CIRCLE";
    default: return "GVRES_CUR_PAINT";
    }
}
}  // namespace

CGvLayerTools::CGvLayerTools(CGvLayerCanvas& canvas, CGvLayerToolHost& host)
    : m_canvas(canvas)
    , m_host(host)
    , m_alive(std::make_shared<bool>(true))
{
}

// DoubleClick holds its own reference to this flag, so it can still read the false after the
// object is gone.
CGvLayerTools::~CGvLayerTools()
{
    *m_alive = false;
}

// The first test relies on the numeric order of the tool constants: a value placed between
// GV_TOOL_PSET and GV_TOOL_CIRCLEFILL becomes a paint tool.
bool CGvLayerTools::IsPaintTool(int tool)
{
    return (tool >= GV_TOOL_PSET && tool <= GV_TOOL_CIRCLEFILL) || tool == GV_TOOL_PAINT || tool == GV_TOOL_REPLACE;
}

// The layer records can be changed from outside, so a remembered index is checked against the
// table as it stands now.
bool CGvLayerTools::HasSelection() const
{
    return CGvLayerCanvas::IsValidIndex(m_selected) && !m_canvas.layers[m_selected].IsEmpty();
}

// Hover comes here on each mouse move over a shown frame; the host hears of it only when the
// cursor differs.
void CGvLayerTools::SetCursor(const char* name, GvCursor shown)
{
    if (m_cursor.name == name && m_cursor.shown == shown)
        return;
    m_cursor.name = name;
    m_cursor.shown = shown;
    m_host.ShowCursor(m_cursor);
}

// Frame -----------------------------------------------------------------------

void CGvLayerTools::ShowFrame(const RECT& frame, int style)
{
    // Drawing the same frame a second time takes it off the screen, so this must happen while the
    // fields still hold the old rectangle and style.
    if (m_frameShown)
        m_host.XorFrame(m_frame, m_frameStyle);
    m_frame = frame;
    m_frameStyle = style;
    m_frameShown = 1;
    m_host.XorFrame(m_frame, m_frameStyle);
}

// Also resets the style to selection, which Redraw tests and SelectLayer passes on; a finished
// rubber band would otherwise lend its shape to the next selection frame. Calling it with no frame
// shown draws nothing.
void CGvLayerTools::HideFrame()
{
    if (m_frameShown)
        m_host.XorFrame(m_frame, m_frameStyle);
    m_frame = RECT { -1, -1, -1, -1 };
    m_frameStyle = GV_FRAME_SELECTION;
    m_frameShown = 0;
}

// Serves for choosing a layer and for refreshing the present one. With an unchanged index the hit
// zone and cursor survive, so a redraw in the middle of a drag does not lose the side being
// dragged. A `show` other than 1 keeps the selection but takes the frame away.
void CGvLayerTools::SelectLayer(int index, BYTE show)
{
    if (index != m_selected) {
        SetCursor(nullptr, GvCursor::Arrow);
        m_hitZone = GV_ZONE_NONE;
    }
    m_frameAspect = m_imageAspect = 1.0;
    if (!CGvLayerCanvas::IsValidIndex(index) || m_canvas.layers[index].IsEmpty()) {
        m_selected = -1;
        HideFrame();
        SetCursor(nullptr, GvCursor::Arrow);
        m_hitZone = GV_ZONE_NONE;
        return;
    }
    m_selected = index;
    if (show != 1) {
        HideFrame();
        return;
    }
    const GvLayer& layer = m_canvas.layers[index];
    int l = layer.x, t = layer.y;
    int r = layer.x + layer.width, b = layer.y + layer.height;
    m_canvas.ImageToView(&l, &t, 0);
    m_canvas.ImageToView(&r, &b, 0);
    ShowFrame(RECT { l, t, r, b }, m_frameStyle);
    // A frame without width has no proportion to keep.
    m_frameAspect = m_imageAspect = r != l ? static_cast<double>(b - t) / (r - l) : 1.0;
    // Proportions are height over width. A 400 by 300 image shown whole gives 0.75 here even when
    // its layer is stretched to a square, whose frame gives 1.0; DragStep keeps the frame's value
    // with Shift and the image's with Ctrl.
    if (CGvViewDib* image = m_canvas.GetLayerImage(index)) {
        CGvRect shown;
        if (image->HasViewRect())
            image->GetViewRect(shown);
        else
            shown.Set(0, 0, image->GetWidth(), image->GetHeight());
        if (!shown.IsEmpty() && shown.Width() != 0)
            m_imageAspect = static_cast<double>(shown.Height()) / shown.Width();
    }
}

BOOL CGvLayerTools::SetTool(int tool)
{
    // The drag must end before m_tool changes, because EndDrag chooses its cleanup by the tool
    // that began it. It also clears the button flags, so a capture loss reported during the
    // release below finds nothing to end.
    EndDrag();
    m_host.ReleaseMouse();
    m_hitZone = GV_ZONE_NONE;
    m_tool = tool;
    // Paint tools work on the layer already selected, so it is kept without a frame; other tools
    // start with nothing selected. The cursor is set last because SelectLayer may put the arrow
    // back.
    if (IsPaintTool(tool)) {
        SelectLayer(m_selected, 0);
        SetCursor(ToolCursorName(tool), GvCursor::Arrow);
    } else {
        SelectLayer(-1, 0);
        SetCursor(nullptr, GvCursor::Arrow);
    }
    return TRUE;
}

void CGvLayerTools::Redraw(BYTE all)
{
    // A rubber band stays where the mouse put it; only the selection frame
    // follows its layer.
    if (m_frameStyle == GV_FRAME_SELECTION)
        SelectLayer(m_selected, m_frameShown);
    // The frame comes off before the picture changes and goes back on afterwards. Taking it off
    // over new pixels would leave traces of it behind.
    if (m_frameShown)
        m_host.XorFrame(m_frame, m_frameStyle);
    m_canvas.Redraw(all);
    m_host.ShowCanvas(all);
    if (m_frameShown)
        m_host.XorFrame(m_frame, m_frameStyle);
}

// Mouse messages --------------------------------------------------------------

bool CGvLayerTools::OnMouseMessage(UINT message, WPARAM keys, int x, int y)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (m_leftDragging) {
            m_leftMoved = 1;
            return Input(GV_MOUSE_LDRAG, keys, x, y);
        }
        if (m_rightDragging) {
            m_rightMoved = 1;
            return Input(GV_MOUSE_RDRAG, keys, x, y);
        }
        return Input(GV_MOUSE_MOVE, keys, x, y);
    case WM_LBUTTONDBLCLK:
        // Quick clicks with a paint tool each paint: only the frame tools report
        // the double click.
        if (!IsPaintTool(m_tool)) {
            if (m_leftDragging || m_rightDragging)
                return true;
            // No drag flag is set for a double click, so the button release that follows it is
            // ignored.
            return Input(GV_MOUSE_LDBLCLK, keys, x, y);
        }
        // Windows sends the double-click message in place of the second press, so a paint tool has
        // to treat it as a press or lose that click.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // Button flags without the capture behind them belong to a drag whose
        // end was never seen.
        if ((m_leftDragging || m_rightDragging) && !m_host.HoldsCapture())
            OnCaptureLost();
        if (m_leftDragging || m_rightDragging)
            return true;
        m_leftDragging = 1;
        m_leftMoved = 0;
        m_host.CaptureMouse();
        // m_leftPoint advances with each drag step, while m_pressPoint stays as the anchor of
        // rubber bands and shapes.
        m_leftPoint = m_pressPoint = POINT { x, y };
        return Input(GV_MOUSE_LDOWN, keys, x, y);
    case WM_LBUTTONUP: {
        if (!m_leftDragging)
            return true;
        // Cleared before the capture is released, so that a capture loss reported by the release
        // does not cancel the drag before its final input is handled.
        m_leftDragging = 0;
        m_host.ReleaseMouse();
        // After false no member may be written. m_leftMoved is reset only after this call because
        // the release handling reads it to tell a drag from a click.
        if (!Input(GV_MOUSE_LUP, keys, x, y))
            return false;
        m_leftMoved = 0;
        return true;
    }
    case WM_RBUTTONDOWN:
        if ((m_leftDragging || m_rightDragging) && !m_host.HoldsCapture())
            OnCaptureLost();
        if (m_leftDragging || m_rightDragging)
            return true;
        m_rightDragging = 1;
        m_rightMoved = 0;
        m_host.CaptureMouse();
        m_rightPoint = POINT { x, y };
        return Input(GV_MOUSE_RDOWN, keys, x, y);
    case WM_RBUTTONUP:
        if (!m_rightDragging)
            return true;
        m_rightDragging = 0;
        m_host.ReleaseMouse();
        if (!Input(GV_MOUSE_RUP, keys, x, y))
            return false;
        m_rightMoved = 0;
        return true;
    case WM_RBUTTONDBLCLK:
        if (m_leftDragging || m_rightDragging)
            return true;
        return Input(GV_MOUSE_RDBLCLK, keys, x, y);
    default:
        return true;
    }
}

void CGvLayerTools::OnCaptureLost()
{
    EndDrag();
}

void CGvLayerTools::EndDrag()
{
    if (!m_leftDragging && !m_rightDragging)
        return;
    // Remembered before the flags are cleared; a right-button drag has no frame or stroke to put
    // right.
    const bool left = m_leftDragging;
    m_leftDragging = m_leftMoved = 0;
    m_rightDragging = m_rightMoved = 0;
    if (!left)
        return;
    if (IsPaintTool(m_tool)) {
        if (m_frameShown && m_frameStyle != GV_FRAME_SELECTION)
            HideFrame();
        // An open stroke is closed on its image, if the layer still has one, so that the next
        // press starts from a clean state.
        if (m_strokeOpen) {
            m_strokeOpen = false;
            if (CGvViewDib* image = m_canvas.GetLayerImage(m_selected))
                image->EndStroke();
        }
    } else if (m_frameShown) {
        // The frame moved on the screen only: it goes back onto its layer.
        SelectLayer(m_selected, 1);
    }
}

// Tools -----------------------------------------------------------------------

void CGvLayerTools::Hover(int x, int y)
{
    // Zones 0, 1 and 2 are the left side's top corner, bottom corner and edge; 3, 4 and 5 the same
    // on the right; 6 and 7 the top and bottom edges. With a frame from (100, 50) to (200, 150),
    // point (102, 52) gives 0 and (150, 100) gives the move zone. The left side is tested first,
    // so it wins where a narrow frame's sides overlap.
    const RECT& f = m_frame;
    int zone = GV_ZONE_NONE;
    if (Within(x, f.left)) {
        zone = Within(y, f.top) ? 0 : Within(y, f.bottom) ? 1 : (y >= f.top && y <= f.bottom) ? 2 : GV_ZONE_NONE;
    } else if (Within(x, f.right)) {
        zone = Within(y, f.top) ? 3 : Within(y, f.bottom) ? 4 : (y >= f.top && y <= f.bottom) ? 5 : GV_ZONE_NONE;
    } else if (x >= f.left && x <= f.right) {
        zone = Within(y, f.top) ? 6 : Within(y, f.bottom) ? 7 : (y >= f.top && y <= f.bottom) ? GV_ZONE_MOVE
                                                                                               : GV_ZONE_NONE;
    }
    m_hitZone = zone;
    switch (zone) {
    case 0:
    case 4: SetCursor("GVRES_CUR_SIZENWSE", GvCursor::SizeNWSE); break;
    case 1:
    case 3: SetCursor("GVRES_CUR_SIZENESW", GvCursor::SizeNESW); break;
    case 2:
    case 5: SetCursor("GVRES_CUR_SIZEWE", GvCursor::SizeWE); break;
    case 6:
    case 7: SetCursor("GVRES_CUR_SIZENS", GvCursor::SizeNS); break;
    case GV_ZONE_MOVE: SetCursor("GVRES_CUR_SIZEALL", GvCursor::SizeAll); break;
    default: SetCursor(nullptr, GvCursor::Arrow); break;
    }
}

// Moves only the frame on the screen; the layer keeps its rectangle until Input applies the frame
// on release. The zone found by the last Hover decides which sides follow the mouse.
void CGvLayerTools::DragStep(WPARAM keys, int x, int y)
{
    int dx = x - m_leftPoint.x;
    int dy = y - m_leftPoint.y;
    m_leftPoint = POINT { x, y };
    CGvDib* view = m_canvas.GetDrawTarget();
    const int w = view->GetWidth(), h = view->GetHeight();
    int l = m_frame.left, t = m_frame.top, r = m_frame.right, b = m_frame.bottom;
    const int zone = m_hitZone;
    if (zone == GV_ZONE_MOVE) {
        // The step is shortened so that part of the frame stays within reach. With the right side
        // at 20 and a step of -40, dx becomes -15 and the side stops at 5; the other three sides
        // work alike.
        if (r + dx <= 5)
            dx = 5 - r;
        if (b + dy <= 5)
            dy = 5 - b;
        if (l + dx >= w - 5)
            dx = w - 5 - l;
        if (t + dy >= h - 5)
            dy = h - 5 - t;
        l += dx, r += dx, t += dy, b += dy;
    } else {
        const bool corner = zone == 0 || zone == 1 || zone == 3 || zone == 4;
        const bool movesLeft = zone == 0 || zone == 1 || zone == 2;
        const bool movesRight = zone == 3 || zone == 4 || zone == 5;
        const bool movesTop = zone == 0 || zone == 3 || zone == 6;
        const bool movesBottom = zone == 1 || zone == 4 || zone == 7;
        if (movesLeft)
            l += dx;
        if (movesRight)
            r += dx;
        int change = dy;
        const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
        // Exactly one of Shift and Ctrl keeps a proportion, and the height then follows the new
        // width instead of the mouse. A 100 by 50 frame has proportion 0.5; widened to 120, c is
        // 50 - 60 = -10, so the bottom moves down by 10 or the top up by 10, giving a height of
        // 60.
        if (corner && shift != ctrl) {
            const double aspect = shift ? m_frameAspect : m_imageAspect;
            const int c = TruncToInt((b - t) - (r - l) * aspect);
            change = movesTop ? c : -c;
        }
        if (movesTop)
            t += change;
        if (movesBottom)
            b += change;
        // The dragged side stops 9 pixels from the opposite one, which stays put, so the frame
        // cannot shrink to nothing or turn inside out. With the right side at 100, a left side
        // dragged to 95 goes back to 91.
        if ((movesLeft || movesRight) && r - l <= 8) {
            if (movesLeft)
                l = r - 9;
            else
                r = l + 9;
        }
        if ((movesTop || movesBottom) && b - t <= 8) {
            if (movesTop)
                t = b - 9;
            else
                b = t + 9;
        }
        // Keeps the dragged side inside the view: at a width of 400, a left side at 398 goes to
        // 395. These corrections only enlarge the frame, so the minimum size above still holds.
        if (movesLeft && l >= w - 4)
            l = w - 5;
        if (movesTop && t >= h - 4)
            t = h - 5;
        if (movesRight && r <= 4)
            r = 5;
        if (movesBottom && b <= 4)
            b = 5;
    }
    ShowFrame(RECT { l, t, r, b }, GV_FRAME_SELECTION);
}

bool CGvLayerTools::DoubleClick()
{
    // The local copy keeps the flag readable even if the report destroys this object; until it has
    // been checked, no member may be used.
    auto alive = m_alive;
    m_host.ReportDoubleClick(m_selected);
    if (!*alive)
        return false;
    // The parent may have changed or removed the layer meanwhile: the frame
    // follows what is there now.
    if (m_frameStyle == GV_FRAME_SELECTION)
        SelectLayer(m_selected, m_frameShown);
    return true;
}

bool CGvLayerTools::Input(int code, WPARAM keys, int x, int y)
{
    if (IsPaintTool(m_tool)) {
        PaintInput(code, x, y);
        return true;
    }
    if (m_tool != GV_TOOL_MOVE && m_tool != GV_TOOL_SELECT)
        return true;
    switch (code) {
    case GV_MOUSE_MOVE:
        if (m_frameShown)
            Hover(x, y);
        break;
    case GV_MOUSE_LDOWN:
        if (m_tool != GV_TOOL_SELECT)
            break;
        // Off the frame, a press selects the topmost layer under the pointer, or nothing when
        // there is none. On the frame, Shift and Ctrl together step to the next layer below, which
        // reaches layers that are covered.
        if (m_hitZone == GV_ZONE_NONE)
            SelectLayer(m_canvas.HitTest(x, y, 1), 1);
        else if ((keys & MK_SHIFT) && (keys & MK_CONTROL))
            SelectLayer(m_canvas.HitTestFrom(x, y, m_selected, 1), 1);
        // Finds the zone for the new frame at once, so the press that selects a layer can go
        // straight on into dragging it.
        if (m_frameShown)
            Hover(x, y);
        break;
    case GV_MOUSE_LDRAG:
    case GV_MOUSE_LUP:
        if (m_hitZone == GV_ZONE_NONE || !m_frameShown || !HasSelection())
            break;
        DragStep(keys, x, y);
        // The release runs a drag step too, so its own position counts. A click without movement
        // leaves the layer as it was.
        if (code == GV_MOUSE_LUP && m_leftMoved) {
            const RECT f = m_frame;
            if (m_hitZone == GV_ZONE_MOVE)
                m_canvas.MoveLayer(m_selected, f.left, f.top, 1);
            else
                m_canvas.MoveResizeLayer(m_selected, f.left, f.top, f.right - f.left, f.bottom - f.top, 1);
            // The redraw also fits the frame to the rectangle the canvas actually gave the layer.
            Redraw(0);
            m_canvas.modified = 1;
        }
        break;
    case GV_MOUSE_LDBLCLK:
        // The result is handed straight back because this object may no longer exist.
        if (m_frameShown && HasSelection())
            return DoubleClick();
        break;
    default:
        break;
    }
    return true;
}

void CGvLayerTools::PaintInput(int code, int x, int y)
{
    if (code != GV_MOUSE_LDOWN && code != GV_MOUSE_LDRAG && code != GV_MOUSE_LUP)
        return;
    // Fetched anew for each message, since the layer's object may have been replaced since the
    // last one. Text layers have no image here, so paint tools do nothing on them.
    CGvViewDib* image = HasSelection() ? m_canvas.GetLayerImage(m_selected) : nullptr;
    if (!image) {
        // The layer went away under a band or a stroke: put the screen right.
        if (code == GV_MOUSE_LUP) {
            if (m_frameShown && m_frameStyle != GV_FRAME_SELECTION)
                HideFrame();
            m_strokeOpen = false;
        }
        return;
    }
    const GvLayer& layer = m_canvas.layers[m_selected];
    const int px = x - layer.x, py = y - layer.y;
    switch (m_tool) {
    case GV_TOOL_PSET:
    case GV_TOOL_PSETLINE:
        if (code == GV_MOUSE_LDOWN) {
            // Commits earlier changes first, so that an undo takes back this stroke alone. The
            // press itself paints nothing yet.
            m_canvas.CommitEdit();
            image->BeginStroke();
            m_strokeOpen = true;
            m_lastPaint = POINT { px, py };
        } else if (!m_strokeOpen) {
            // The press found no image to begin a stroke on, so the rest of this drag paints
            // nothing.
            return;
        } else if (code == GV_MOUSE_LDRAG) {
            if (m_tool == GV_TOOL_PSET)
                image->PSet(px, py);
            else
                image->Line(m_lastPaint.x, m_lastPaint.y, px, py);
            m_lastPaint = POINT { px, py };
            Redraw(0);
        } else {
            // A click without movement paints its one point here; after a drag the points are
            // already in place.
            if (!m_leftMoved) {
                image->PSet(px, py);
                Redraw(0);
            }
            image->EndStroke();
            m_strokeOpen = false;
        }
        break;
    case GV_TOOL_LINE:
    case GV_TOOL_BOX:
    case GV_TOOL_BOXFILL:
    case GV_TOOL_CIRCLE:
    case GV_TOOL_CIRCLEFILL: {
        if (code == GV_MOUSE_LDOWN) {
            m_canvas.CommitEdit();
            break;
        }
        const int style = m_tool == GV_TOOL_LINE ? GV_FRAME_LINE
            : (m_tool == GV_TOOL_BOX || m_tool == GV_TOOL_BOXFILL) ? GV_FRAME_BOX
                                                                    : GV_FRAME_ELLIPSE;
        if (code == GV_MOUSE_LDRAG) {
            // The corners are passed as pressed and dragged, so left may exceed right and top may
            // exceed bottom.
            ShowFrame(RECT { m_pressPoint.x, m_pressPoint.y, x, y }, style);
            break;
        }
        if (!m_leftMoved)
            break;
        // The band must go before the redraw, which would otherwise draw it again over the
        // finished shape.
        HideFrame();
        const int x0 = m_pressPoint.x - layer.x, y0 = m_pressPoint.y - layer.y;
        switch (m_tool) {
        case GV_TOOL_LINE: image->Line(x0, y0, px, py); break;
        case GV_TOOL_BOX: image->Box(x0, y0, px, py); break;
        case GV_TOOL_BOXFILL: image->BoxFill(x0, y0, px, py); break;
        // The last two arguments are signed distances from the release back to the press: pressed
        // at 50 and released at 80, the value is -30.
        case GV_TOOL_CIRCLE: image->Ellipse(x0, y0, x0 - px, y0 - py); break;
        default: image->EllipseFill(x0, y0, x0 - px, y0 - py); break;
        }
        Redraw(0);
        break;
    }
    default:  // fill and colour replacement act on the release
        if (code != GV_MOUSE_LUP)
            break;
        // Committing just before the change makes each fill or replacement an undo step of its
        // own.
        m_canvas.CommitEdit();
        if (m_tool == GV_TOOL_PAINT)
            image->FloodFill(px, py, m_tolerance);
        else
            image->ReplaceColour(px, py, m_tolerance);
        Redraw(0);
        break;
    }
}
