// The drawing page of step 2. While it exists, the card's drawing row is in
// drawing mode: strokes on the card paint into row 10 with the pen this page
// sets up (pen, eraser or fill; freehand, line, box or ellipse; four widths;
// sixteen swatches or the paint colour dialog; opacity). The drawing itself is
// the document's; the page passes settings and ends drawing mode when it goes.
#pragma once

#include "app/PictureSlider.h"
#include "screens/step2/Step2SubPageParts.h"
#include "screens/parts/ButtonGroup.h"
#include "screens/step2/Step2PageLayout.h"

class CCardDocument;

class CDrawingPage : public CStep2PictureSubPage {
public:
    CDrawingPage() = default;
    ~CDrawingPage() override;

    // The page at its place in `owner` (the step-2 container); the document outlives it.
    bool Create(CWnd* owner, CCardDocument* document) override;

    int GetTool() const { return m_tool; }           // 0 pen, 1 eraser, 2 fill
    int GetShape() const { return m_shape; }         // 0 freehand .. 3 filled ellipse
    int GetWidthChoice() const { return m_width; }   // 0..3: 1, 4, 8, 16 pixels
    int GetPenOpacity() const { return m_opacity; }
    COLORREF GetPenColour() const { return m_colour; }
    CPictureButton* FindButton(int id);
    CPictureSlider& GetSlider() { return m_slider; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    void DrawBackground(CDC* dc) override;

private:
    void OnButtonClicked(int id, int value);
    void OnButtonLatched(int id, int value);
    void OnButtonDblClk(int id);
    void OnSliderChanged(int slider, int value);
    void ChooseTool(int id);
    void SetColour(COLORREF colour);
    void ResetTools();
    void RedrawColourBox();

    int m_tool { 0 };
    int m_shape { 0 };
    int m_width { 0 };
    int m_opacity { 255 };
    int m_fillTolerance { 0 };              // nothing on this page changes it
    COLORREF m_colour { 0x0000FF };
    CButtonGroup<3> m_tools;
    CButtonGroup<4> m_shapes;
    CButtonGroup<4> m_widths;
    CButtonGroup<2> m_plain;
    CSwatchBox m_swatches;
    CPictureSlider m_slider;
};

// Makes this page the drawing page of the step-2 container.
void RegisterDrawingPage();
