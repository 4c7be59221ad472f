// A horizontal slider of two pictures: the track (a picture window) and a
// draggable thumb inside it. The thumb reports drags to the track, which posts
// WM_SLIDER_CHANGED (slider number, value 0..255) to its owner.
#pragma once

#include <memory>

#include "app/PictureWnd.h"

class CPictureSliderThumb : public CPictureWnd {
public:
    // Creates the thumb at (initialOffset, 0) in `track` (the offset is lowered to the right end).
    bool Create(CWnd* track, const PackedDib* dib, const RECT& thumbRect, const RECT& trackRect, int initialOffset);
    // offset x 255 / range, truncated; 0 when the thumb fills the track.
    int GetValue() const;
    int GetOffset() const { return m_offset; }
    int GetMaxOffset() const { return m_maxOffset; }
    bool IsDragging() const { return m_dragging; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnLButtonDown(int x, int y);
    void OnLButtonUp();
    void OnMouseMove(int x, int y);

    int m_offset { 0 };              // x of the thumb in the track
    int m_minOffset { 0 };
    int m_maxOffset { 0 };           // track width - thumb width
    int m_dragStartOffset { 0 };
    int m_range { 0 };               // maximum - minimum
    int m_scaleMax { 255 };
    int m_scaleMin { 0 };
    int m_scaleSpan { 255 };
    int m_value { 0 };
    bool m_dragging { false };
    POINT m_grab { 0, 0 };           // pointer position inside the thumb at drag start
    RECT m_thumbRect { 0, 0, 0, 0 }; // in the picture
    int m_thumbWidth { 0 };
    int m_thumbHeight { 0 };
};

class CPictureSlider : public CPictureWnd {
public:
    CPictureSlider() = default;
    ~CPictureSlider() override;

    // The track from `trackRect` of the picture at `position` in the owner, the
    // thumb from `thumbRect`; both cut at once, the block stays the caller's.
    bool Create(CWnd* owner, const PackedDib* dib, POINT position, const RECT& trackRect, const RECT& thumbRect,
                int sliderNumber, int initialOffset);

    CPictureSliderThumb* GetThumb() const { return m_thumb.get(); }
    int GetSliderNumber() const { return m_sliderNumber; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnThumbNotify(WPARAM code);

    int m_sliderNumber { 0 };            // sent as wParam
    int m_initialOffset { 0 };
    RECT m_thumbRect { 0, 0, 0, 0 };
    RECT m_trackRect { 0, 0, 0, 0 };
    const PackedDib* m_dib { nullptr };  // used only while the slider is created
    std::unique_ptr<CPictureSliderThumb> m_thumb;
};
