// The child window in which a canvas is shown and edited with the mouse. It
// embeds one canvas of the window's own size, paints the canvas's view, and
// hands its mouse messages to the tool logic (CGvLayerTools), for which it
// draws the XOR selection frame and rubber bands, shows the cursors and holds
// the mouse capture. A left double click on the selected layer is reported to
// the parent with a sent message.
#pragma once

#include <memory>

#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerTools.h"
#include "platform/window/Wnd.h"

class CDC;

// Sent to the parent on a double click on the shown frame: wParam = the
// selected layer, lParam = 0. The same number as the program's WM_LAYER_DBLCLK.
constexpr UINT GV_LAYER_DBLCLK_MESSAGE = WM_USER + 300;

// Draws a frame in XOR on the context: style 0 the selection frame (7 x 7
// squares at the corners, dashed sides between them), 1 a line from (left, top)
// to (right, bottom), 2 a box with those corners, 3 an ellipse centred at
// (left, top) with radii (left - right, top - bottom). Every pixel is inverted
// once, so drawing the same frame again restores the picture.
void GvDrawXorFrame(CDC* dc, const RECT& frame, int style);

class CGvLayerWindow : public CWnd, private CGvLayerToolHost {
public:
    // Canvas width or height -1: the window's.
    CGvLayerWindow(CWnd* parent, int x, int y, int width, int height, int canvasWidth = -1, int canvasHeight = -1);
    ~CGvLayerWindow() override;

    void SelectLayer(int index, BYTE show) { m_tools->SelectLayer(index, show); }
    BOOL SetTool(int tool) { return m_tools->SetTool(tool); }
    void Redraw(BYTE all) { m_tools->Redraw(all); }
    void SetTolerance(int tolerance) { m_tools->SetTolerance(tolerance); }
    int GetTolerance() const { return m_tools->GetTolerance(); }
    // -1 keeps a value: position only when x and y are given, size only when
    // width and height are; the canvas takes the canvas size or the window's.
    void MoveResize(int x, int y, int width, int height, int canvasWidth, int canvasHeight);

    CGvLayerTools& Tools() { return *m_tools; }

    CGvLayerCanvas canvas;  // the owner works on the layers through it directly

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();

    // CGvLayerToolHost
    void XorFrame(const RECT& frame, int style) override;
    void ShowCanvas(BYTE all) override;
    void ShowCursor(const GvCursorChoice& cursor) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HoldsCapture() override;
    void ReportDoubleClick(int layer) override;

    std::unique_ptr<CGvLayerTools> m_tools;
    std::shared_ptr<bool> m_alive;  // false once destroyed, for handlers that outlive a sent message
};
