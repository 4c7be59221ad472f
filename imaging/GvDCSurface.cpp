/*
 * Passes single pixels to a borrowed device context given by SetDC; while there is none, writes
 * return FALSE and colour reads return 0.
 */
#include "imaging/GvDCSurface.h"

#include "platform/gdi/DC.h"

CGvDCSurface::CGvDCSurface() = default;
CGvDCSurface::~CGvDCSurface() = default;

void CGvDCSurface::SetDC(CDC* dc) { m_dc = dc; }

BOOL CGvDCSurface::SetPixel(int x, int y, std::uint32_t)
{
    if (!m_dc)
        return FALSE;
    // A one-pixel line takes the context's pen and raster operation (XOR frames).
    m_dc->MoveTo(x, y);
    // LineTo leaves out its end point, so just (x, y) is drawn.
    m_dc->LineTo(x + 1, y);
    return TRUE;
}

std::uint32_t CGvDCSurface::GetPixel(int, int)
{
    return 0;
}

BOOL CGvDCSurface::SetPixelColour(int x, int y, std::uint32_t colour)
{
    if (!m_dc)
        return FALSE;
    // COLORREF keeps red in the low byte, so 0x112233 is taken apart and sent as RGB(0x11, 0x22,
    // 0x33).
    m_dc->SetPixel(x, y, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    return TRUE;
}

std::uint32_t CGvDCSurface::GetPixelColour(int x, int y)
{
    if (!m_dc)
        return 0;
    const COLORREF c = m_dc->GetPixel(x, y);
    return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}
