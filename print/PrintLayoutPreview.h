// The print-layout dialog's page: an A4 sheet, portrait, scaled to 300 x 400
// pixels, with the outlines of the eight card places in the test colour. Each
// length is scaled and cut to whole pixels on its own, so the frames move in
// steps the user can follow while typing.
#pragma once

#include "app/PictureWnd.h"

class CPrintLayoutPreview : public CPictureWnd {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 400;
    static constexpr double kPageWidthMM = 210.0;
    static constexpr double kPageHeightMM = 297.0;

    // Whole pixels of the page for the values in millimetres.
    struct Geometry {
        int left;       // x of the left column
        int top;        // y of the top row
        int width;      // one card
        int height;
        int columnGap;
        int rowGap;
        int ColumnX(int column) const { return left + column * (width + columnGap); }
        int RowY(int row) const { return top + row * height + row * rowGap; }
    };
    static Geometry GeometryOf(double left, double top, double width, double height, double columnGap, double rowGap);

    // A blank child covering `rect` of the owner.
    bool Create(CWnd* owner, const RECT& rect) { return CreateBlank(owner, rect); }
    // Millimetres; stores them and repaints.
    void SetValues(double left, double top, double width, double height, double columnGap, double rowGap,
                   COLORREF colour);

    COLORREF GetColour() const { return m_colour; }
    Geometry GetGeometry() const { return GeometryOf(m_left, m_top, m_width, m_height, m_columnGap, m_rowGap); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();

    COLORREF m_colour { 0 };  // of the frames
    double m_left { 0 };
    double m_top { 0 };
    double m_width { 0 };
    double m_height { 0 };
    double m_columnGap { 0 };
    double m_rowGap { 0 };
};
