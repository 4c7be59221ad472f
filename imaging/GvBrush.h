// Paint settings of a drawing surface and the square coverage stamp laid down at
// every point of a dab, line or outline. The stamp is rebuilt whenever a setting
// it depends on changes, never per dab; colour and paint mode are not part of it.
#pragma once

#include <cstdint>

#include "imaging/GvLibBase.h"

constexpr int GV_BRUSH_BLEND = 0;
constexpr int GV_BRUSH_INVERT = 1;
constexpr int GV_BRUSH_ALPHA = 2;

constexpr int GV_NIB_ROUND = 0;
constexpr int GV_NIB_SQUARE = 1;
constexpr int GV_NIB_DIAGONAL = 2;

class CGvBrush : public virtual CGvLibBase {
public:
    CGvBrush();
    CGvBrush(int size, std::uint32_t colour, int mode, int shape, BYTE softEdge);
    CGvBrush(const CGvBrush& other);
    CGvBrush& operator=(const CGvBrush& other);
    ~CGvBrush() override;

    void CopyFrom(const CGvBrush& other);

    // Setters return the previous value, or -1 (nothing changed) when out of range.
    int SetSize(int size);                        // 1..256
    std::uint32_t SetColour(std::uint32_t colour);  // 0xAARRGGBB
    int SetMode(int mode);
    int SetShape(int shape);
    int SetAlpha(int alpha);                      // 0..255
    int SetSoftEdge(BYTE softEdge);
    int SetInnerRadius(int percent);              // 0..100
    int SetFalloff(int percent);                  // 0..100
    int SetLinkAlpha(BYTE linkAlpha);

    int GetSize() const { return m_size; }
    int GetMode() const { return m_mode; }
    int GetShape() const { return m_shape; }
    std::uint32_t GetColour() const { return m_colour; }
    int GetAlpha() const { return m_alpha; }
    BYTE GetSoftEdge() const { return m_softEdge; }
    int GetInnerRadius() const { return m_innerRadius; }
    int GetFalloff() const { return m_falloff; }
    BYTE GetLinkAlpha() const { return m_linkAlpha; }
    // size x size coverage values, row-major, row 0 on the dab's top row; null
    // only when the stamp could not be allocated.
    const BYTE* GetStamp() const { return m_stamp; }
    // The stamp's columns [LiveLeft, LiveRight) and rows [LiveTop, LiveBottom)
    // hold all its non-zero values; all four are 0 when it has none.
    int LiveLeft() const { return m_liveLeft; }
    int LiveTop() const { return m_liveTop; }
    int LiveRight() const { return m_liveRight; }
    int LiveBottom() const { return m_liveBottom; }

private:
    void BuildStamp();
    void FillStamp();
    int Coverage(double distance) const;
    void SetCell(int i, int j);

    int m_size { 1 };
    int m_mode { GV_BRUSH_BLEND };
    int m_shape { GV_NIB_ROUND };
    std::uint32_t m_colour { 0xFF000000u };
    int m_alpha { 255 };
    BYTE m_softEdge { 0 };
    int m_innerRadius { 30 };   // percent of the half size kept at full strength
    int m_falloff { 100 };      // percent the soft edge falls by at the stamp's edge
    BYTE m_linkAlpha { 1 };     // colour's top byte follows the alpha
    BYTE* m_stamp { nullptr };  // owned, CGvLibBase block
    int m_liveLeft { 0 };
    int m_liveTop { 0 };
    int m_liveRight { 0 };
    int m_liveBottom { 0 };
};
