// A surface over a device context, for frames and rubber bands drawn in XOR: a
// pixel is a one-pixel line with the context's current pen and raster operation,
// so drawing the same shape twice restores the picture. Its clip stays empty:
// dabs are clipped by the context, fills and pastes do nothing on it.
#pragma once

#include "imaging/GvSurface.h"

class CDC;

class CGvDCSurface : public CGvSurface {
public:
    CGvDCSurface();
    ~CGvDCSurface() override;

    BOOL SetPixel(int x, int y, std::uint32_t colour) override;  // colour unused
    std::uint32_t GetPixel(int x, int y) override;              // always 0
    virtual void SetDC(CDC* dc);
    CDC* GetDC() const { return m_dc; }

    // Plain pixel routines on the context (unused by the drawing primitives).
    BOOL SetPixelColour(int x, int y, std::uint32_t colour);
    std::uint32_t GetPixelColour(int x, int y);

private:
    CDC* m_dc { nullptr };  // not owned
};
