/*
 * Draws a sheet's card places as outlines on a small white page. SetValues stores millimetres and
 * a colour and only asks for a repaint; OnPaint then turns the stored values into pixels and draws
 * four rows of two cards. No range is checked here, so half-typed values are drawn as they come.
 */
#include "print/PrintLayoutPreview.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/window/DCs.h"

namespace {

// Toward zero, as the page's pixels are counted; a value typed far beyond any
// paper stays a number the drawing can take.
int Pixels(double scale, double millimetres)
{
    // With a scale of 2, 30.4 mm gives 60.8 and so 60 pixels. The limit comes before the cast
    // because converting a double too large for an int is undefined.
    return static_cast<int>(std::clamp(scale * millimetres, -1.0e6, 1.0e6));
}

}  // namespace

CPrintLayoutPreview::Geometry CPrintLayoutPreview::GeometryOf(double left, double top, double width, double height,
                                                              double columnGap, double rowGap)
{
    // Each axis has its own scale, so a value as wide as the page gives kWidth pixels and one as
    // tall gives kHeight.
    const double fx = kWidth / kPageWidthMM;
    const double fy = kHeight / kPageHeightMM;
    return Geometry { Pixels(fx, left), Pixels(fy, top), Pixels(fx, width), Pixels(fy, height),
                      Pixels(fx, columnGap), Pixels(fy, rowGap) };
}

void CPrintLayoutPreview::SetValues(double left, double top, double width, double height, double columnGap,
                                    double rowGap, COLORREF colour)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_columnGap = columnGap;
    m_rowGap = rowGap;
    m_colour = colour;
    Invalidate();
}

void CPrintLayoutPreview::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    const Geometry g = GetGeometry();
    dc.SetPen(PS_SOLID, 1, m_colour);
    for (int row = 0; row < 4; ++row) {
        const int y = g.RowY(row);
        for (int column = 0; column < 2; ++column) {
            const int x = g.ColumnX(column);
            dc.MoveTo(x, y);
            dc.LineTo(x + g.width, y);
            dc.LineTo(x + g.width, y + g.height);
            dc.LineTo(x, y + g.height);
            dc.LineTo(x, y);
        }
    }
}

LRESULT CPrintLayoutPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CPictureWnd::WindowProc(message, wParam, lParam);
}
