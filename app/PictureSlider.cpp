/*
 * Turns dragging of a thumb window into a value that the track posts to its owner. The thumb keeps
 * its offset in pixels and posts begin, move and end codes to the track; the track then asks the
 * thumb for its value and passes it on under the slider's number. Both are picture windows cut
 * from the same picture, and the thumb is created from the track's CreateControls.
 */
#include "app/PictureSlider.h"

#include <algorithm>

#include "app/Messages.h"

bool CPictureSliderThumb::Create(CWnd* track, const PackedDib* dib, const RECT& thumbRect, const RECT& trackRect,
                                 int initialOffset)
{
    m_thumbRect = thumbRect;
    m_thumbWidth = thumbRect.right - thumbRect.left;
    m_thumbHeight = thumbRect.bottom - thumbRect.top;
    m_minOffset = 0;
    // The offset is that of the thumb's left edge, so a track of 200 with a thumb of 20 allows 0
    // to 180. These fields must be set before the window is created, because CreateControls reads
    // them during that call.
    m_maxOffset = (trackRect.right - trackRect.left) - m_thumbWidth;
    m_range = m_maxOffset - m_minOffset;
    m_offset = std::min(initialOffset, m_maxOffset);
    return CreateFromDibRect(track, dib, POINT { 0, 0 }, thumbRect);
}

int CPictureSliderThumb::GetValue() const
{
    // A thumb as wide as its track cannot move: it reports the left end.
    if (m_range <= 0)
        return m_scaleMin;
    // Multiplying first keeps the precision: offset 90 of 180 gives 22950 / 180 = 127, and offset
    // 180 gives 255.
    return m_offset * m_scaleSpan / m_range;
}

void CPictureSliderThumb::CreateControls()
{
    m_value = GetValue();
    // The window was created at x 0 and is moved to its starting offset here.
    MoveWindow(m_offset, 0, m_thumbWidth, m_thumbHeight, TRUE);
}

void CPictureSliderThumb::OnLButtonDown(int x, int y)
{
    if (m_dragging)
        return;
    SetCapture();
    m_dragging = true;
    m_grab = POINT { x, y };
    m_dragStartOffset = m_offset;
    PostToOwner(WM_SLIDER_THUMB, SLIDER_DRAG_BEGIN, 0);
}

void CPictureSliderThumb::OnMouseMove(int x, int y)
{
    if (!m_dragging)
        return;
    // x is relative to the thumb, which itself moves, so the difference is added to the current
    // offset and not to the starting one. Grabbed at 5 with the pointer now at 12, the thumb moves
    // 7 and the pointer is over 5 again.
    m_offset += x - m_grab.x;
    // std::clamp needs its lower bound not to exceed the upper one; the inner max ensures that
    // when the thumb is wider than the track.
    m_offset = std::clamp(m_offset, m_minOffset, std::max(m_minOffset, m_maxOffset));
    // Dragged far above or below the track: back to where the drag began.
    if (y < -m_thumbHeight || y > 2 * m_thumbHeight)
        m_offset = m_dragStartOffset;
    // The drag is still on after a jump back, so returning to the track's height puts the thumb
    // under the pointer again.
    MoveWindow(m_offset, 0, m_thumbWidth, m_thumbHeight, TRUE);
    m_value = GetValue();
    PostToOwner(WM_SLIDER_THUMB, SLIDER_DRAG_MOVE, 0);
}

void CPictureSliderThumb::OnLButtonUp()
{
    if (!m_dragging)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    m_dragging = false;
    PostToOwner(WM_SLIDER_THUMB, SLIDER_DRAG_END, 0);
}

LRESULT CPictureSliderThumb::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

CPictureSlider::~CPictureSlider()
{
    // The thumb's window goes with the track's; the object is ours.
    if (m_thumb)
        m_thumb->DestroyWindow();
}

bool CPictureSlider::Create(CWnd* owner, const PackedDib* dib, POINT position, const RECT& trackRect,
                            const RECT& thumbRect, int sliderNumber, int initialOffset)
{
    m_dib = dib;
    m_trackRect = trackRect;
    m_thumbRect = thumbRect;
    m_sliderNumber = sliderNumber;
    m_initialOffset = initialOffset;
    // CreateControls runs inside this call and cuts the thumb from m_dib, so the pointer is set
    // before and cleared after; the caller may then release the picture.
    const bool created = CreateFromDibRect(owner, dib, position, trackRect);
    m_dib = nullptr;
    return created;
}

void CPictureSlider::CreateControls()
{
    m_thumb = std::make_unique<CPictureSliderThumb>();
    m_thumb->Create(this, m_dib, m_thumbRect, m_trackRect, m_initialOffset);
}

void CPictureSlider::OnThumbNotify(WPARAM code)
{
    if (code != SLIDER_DRAG_BEGIN && code != SLIDER_DRAG_END && code != SLIDER_DRAG_MOVE)
        return;
    // The value is read when the posted message is handled, so it is the thumb's latest position.
    // Begin and end report it too, even if nothing moved.
    PostToOwner(WM_SLIDER_CHANGED, static_cast<WPARAM>(m_sliderNumber), m_thumb ? m_thumb->GetValue() : 0);
}

LRESULT CPictureSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Clicks on the bare track are swallowed; only dragging the thumb changes the value.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        return 0;
    case WM_SLIDER_THUMB:
        OnThumbNotify(wParam);
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
