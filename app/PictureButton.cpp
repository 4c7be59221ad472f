/*
 * Cuts the button's frames, follows the mouse and posts the outcome to the owner, with the look
 * and behaviour driven mainly by two flags. m_pressed means held down, m_on means latched; a plain
 * button uses the first alone, while toggle and radio buttons keep both set once latched.
 * WindowProc passes mouse and timer messages to the handlers, which change the flags, redraw and
 * post. One of the Create calls must come first, because it stores the owner, id and flags that
 * the later steps rely on.
 */
#include "app/PictureButton.h"

#include <QWidget>

#include "app/Messages.h"
#include "platform/window/DCs.h"

namespace {
// A single id for the window's timer: SetTimer with the same id replaces the running timer, so a
// restart never leaves two running.
constexpr UINT_PTR kRepeatTimer = 1;
}

CPictureButton::~CPictureButton()
{
    if (m_autoRepeat)
        KillTimer(kRepeatTimer);
    m_pressedFrame.Free();
    m_normalFrame.Free();
    m_disabledFrame.Free();
    m_latchedFrame.Free();
}

bool CPictureButton::CreateFromStrip(CWnd* owner, int id, int flags, POINT position, const PackedDib* dib,
                                     const RECT& strip, int value)
{
    m_owner = owner;
    m_id = id;
    m_value = value;
    m_flags = flags;
    m_position = position;
    m_frameCount = ButtonFrameCount(flags);
    // The division truncates: a strip 100 pixels wide with 3 frames gives frames of 33, and the
    // last column is not used.
    const int frameWidth = (strip.right - strip.left) / m_frameCount;
    const int frameHeight = strip.bottom - strip.top;
    m_frameSize = SIZE { frameWidth, frameHeight };

    auto cut = [&](CDibImage& frame, int index) {
        const LONG left = strip.left + index * frameWidth;
        frame.Allocate(frameWidth, frameHeight, 24);
        frame.CopyFromRect(dib, RECT { left, strip.top, left + frameWidth, strip.bottom });
    };
    cut(m_normalFrame, 0);
    cut(m_pressedFrame, 1);
    // The disabled frame is the last one, whatever the count. With four frames the order is normal
    // 0, pressed 1, latched 2, disabled 3.
    if (flags & BTN_FLAG_DISABLED_FRAME)
        cut(m_disabledFrame, m_frameCount - 1);
    if (flags & BTN_FLAG_LATCHED_FRAME)
        cut(m_latchedFrame, 2);
    return CreateButtonWindow(RECT { position.x, position.y, position.x + frameWidth, position.y + frameHeight });
}

bool CPictureButton::CreateFromPicture(CWnd* owner, int id, int flags, POINT position, const PackedDib* dib,
                                       int value)
{
    // A null picture gives an empty rectangle, so the frame and the window come out with size 0.
    const RECT whole { 0, 0, dib ? dib->biWidth : 0, dib ? dib->biHeight : 0 };
    return CreateFromStrip(owner, id, flags, position, dib, whole, value);
}

bool CPictureButton::CreateHotArea(CWnd* owner, int id, int flags, const RECT& rect, int value)
{
    m_owner = owner;
    m_id = id;
    m_value = value;
    // The flag has to be set before the window exists, because Draw tests it to leave the frames
    // alone; a hot area has none.
    m_flags = flags | BTN_FLAG_HOT_AREA;
    m_position = POINT { rect.left, rect.top };
    m_frameSize = SIZE { rect.right - rect.left, rect.bottom - rect.top };
    if (!CreateButtonWindow(rect))
        return false;
    // Never drawn: a transparent window lets the owner's picture show through.
    QWidget* widget = GetSafeWidget();
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // An image of size 0 would be a null QImage that cannot be filled, so an empty widget gets a
    // single transparent pixel.
    QImage clear(widget->size().isEmpty() ? QSize(1, 1) : widget->size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    BackingStore() = clear;
    return true;
}

bool CPictureButton::CreateButtonWindow(const RECT& rect)
{
    // The class has no cursor of its own: the pointer keeps the owner's shape.
    return CreateEx(0, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, m_owner);
}

// Picks one frame by priority: disabled, forced pressed, latched, then the m_pressed state. A
// latched button without a latched frame falls through to the pressed frame, because m_pressed
// stays set while it is on.
void CPictureButton::Draw(CDC* dc, bool forcePressed)
{
    if (IsHotArea())
        return;
    const CDibImage* frame = nullptr;
    if (!m_drawnEnabled)
        frame = &m_disabledFrame;
    else if (forcePressed)
        frame = &m_pressedFrame;
    else if (m_on && !m_latchedFrame.IsEmpty())
        frame = &m_latchedFrame;
    else if (!m_pressed)
        frame = &m_normalFrame;
    else
        frame = &m_pressedFrame;
    frame->Draw(dc, 0, 0);
}

void CPictureButton::Redraw()
{
    // State may be changed before the window is created; nothing is drawn then, and the first
    // WM_PAINT shows the current flags.
    if (!IsWindow())
        return;
    CClientDC dc(this);
    Draw(&dc, false);
}

void CPictureButton::Check()
{
    // Both flags must be set for the latched state, so the call is skipped only when both already
    // are. Setting m_pressed as well makes a radio button refuse further presses until Uncheck.
    if (!(IsToggle() || IsRadio()) || (m_on && m_pressed))
        return;
    m_on = true;
    m_pressed = true;
    Redraw();
}

void CPictureButton::Uncheck()
{
    if (!(IsToggle() || IsRadio()) || (!m_on && !m_pressed))
        return;
    m_on = false;
    m_pressed = false;
    Redraw();
}

void CPictureButton::ShowEnabled()
{
    // Without a disabled frame the flag must not change, since Draw would have no picture for the
    // disabled state.
    if (!(m_flags & BTN_FLAG_DISABLED_FRAME) || m_drawnEnabled)
        return;
    m_drawnEnabled = true;
    Redraw();
}

void CPictureButton::ShowDisabled()
{
    if (!(m_flags & BTN_FLAG_DISABLED_FRAME) || !m_drawnEnabled)
        return;
    m_drawnEnabled = false;
    Redraw();
}

void CPictureButton::NotifyOwner(UINT message)
{
    if (m_owner)
        m_owner->PostMessage(message, static_cast<WPARAM>(m_id), static_cast<LPARAM>(m_value));
}

void CPictureButton::StartAutoRepeat(int delay, int interval)
{
    m_autoRepeat = true;
    m_repeatDelay = delay;
    m_repeatInterval = interval;
    // The timer starts with this call and not with a press. With delay 500 and interval 100,
    // WM_BUTTON_REPEAT is posted after about 500, 600 and 700 ms, as OnTimer rearms with the
    // interval.
    SetTimer(kRepeatTimer, static_cast<UINT>(delay));
}

void CPictureButton::StopAutoRepeat()
{
    // The flag is cleared too, so that a WM_TIMER already being handled does not rearm the timer.
    m_autoRepeat = false;
    m_repeatDelay = 0;
    m_repeatInterval = 0;
    KillTimer(kRepeatTimer);
}

void CPictureButton::OnLButtonDown()
{
    // A latched radio button ignores the press, while a latched toggle accepts it, because its
    // next release switches it off.
    if (!m_acceptsInput || !m_drawnEnabled || (IsRadio() && m_pressed))
        return;
    // With the capture, a release or move outside the window still arrives here, which OnMouseMove
    // needs to cancel the press.
    SetCapture();
    m_pressed = true;
    Redraw();
    NotifyOwner(WM_BUTTON_PRESSED);
    // The click sound is never switched on: there is nothing to play.
    if (m_autoRepeat)
        SetTimer(kRepeatTimer, static_cast<UINT>(m_repeatInterval));
}

void CPictureButton::OnLButtonUp()
{
    // A press cancelled by OnMouseMove has cleared m_pressed, so its release posts nothing.
    if (!m_pressed)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    // A toggle goes through two clicks: the first release sets m_on, leaves m_pressed set and
    // posts WM_BUTTON_LATCHED; the second clears both and posts WM_BUTTON_CLICKED.
    if (IsToggle()) {
        if (m_on) {
            m_on = false;
            m_pressed = false;
            NotifyOwner(WM_BUTTON_CLICKED);
        } else {
            m_on = true;
            NotifyOwner(WM_BUTTON_LATCHED);
        }
        Redraw();
    } else if (IsRadio()) {
        // An already latched radio button stays on; only Uncheck releases it, so the owner has to
        // clear the others of a group.
        if (m_on)
            return;
        m_on = true;
        Redraw();
        NotifyOwner(WM_BUTTON_LATCHED);
    } else {
        m_pressed = false;
        Redraw();
        NotifyOwner(WM_BUTTON_CLICKED);
    }
}

void CPictureButton::OnMouseMove(int x, int y)
{
    if (!m_pressed)
        return;
    RECT client;
    GetClientRect(&client);
    // The right and bottom edges are outside: in a window 30 wide, x from 0 to 29 keeps the press.
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom)
        return;
    // Leaving the window ends the press for good; coming back with the mouse button still down
    // does not press it again.
    m_pressed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Redraw();
    NotifyOwner(WM_BUTTON_CANCELLED);
}

void CPictureButton::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer)
        return;
    // Each tick stops the timer and starts it anew, which is how the first wait can differ from
    // the later ones.
    KillTimer(kRepeatTimer);
    NotifyOwner(WM_BUTTON_REPEAT);
    if (m_autoRepeat)
        SetTimer(kRepeatTimer, static_cast<UINT>(m_repeatInterval));
}

LRESULT CPictureButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        Draw(&dc, false);
        return 0;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 0;
    // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN. On a
    // plain button m_pressed therefore stays clear and the release that follows posts no second
    // click.
    case WM_LBUTTONDBLCLK:
        if (m_acceptsInput)
            NotifyOwner(WM_BUTTON_DBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        // The macros keep the sign: with the capture held, coordinates left of or above the window
        // are negative.
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
