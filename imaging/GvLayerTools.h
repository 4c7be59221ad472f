// The layer window's mouse logic, free of any window system: button messages
// become the mouse codes 0-8 with their capture rules, and the codes drive the
// current tool (picking a layer, dragging or resizing its selection frame,
// painting on its image with the brush). What it needs from its window (XOR
// drawing of the frame, showing the canvas, the cursor, mouse capture, the
// double-click report) goes through CGvLayerToolHost, so the whole logic can be
// driven by scripted input in tests.
#pragma once

#include <memory>

#include "platform/core/wintypes.h"

class CGvLayerCanvas;

constexpr int GV_TOOL_MOVE = 1;
constexpr int GV_TOOL_SELECT = 2;
constexpr int GV_TOOL_PSET = 100;
constexpr int GV_TOOL_PSETLINE = 101;
constexpr int GV_TOOL_LINE = 102;
constexpr int GV_TOOL_BOX = 103;
constexpr int GV_TOOL_BOXFILL = 104;
constexpr int GV_TOOL_CIRCLE = 105;
constexpr int GV_TOOL_CIRCLEFILL = 106;
constexpr int GV_TOOL_PAINT = 111;
constexpr int GV_TOOL_REPLACE = 112;

// Mouse codes handed from the message handlers to the tools.
constexpr int GV_MOUSE_MOVE = 0;        // no button captured
constexpr int GV_MOUSE_LDOWN = 1;
constexpr int GV_MOUSE_LUP = 2;
constexpr int GV_MOUSE_LDBLCLK = 3;
constexpr int GV_MOUSE_LDRAG = 4;
constexpr int GV_MOUSE_RDOWN = 5;
constexpr int GV_MOUSE_RUP = 6;
constexpr int GV_MOUSE_RDBLCLK = 7;
constexpr int GV_MOUSE_RDRAG = 8;

// Frame styles.
constexpr int GV_FRAME_SELECTION = 0;
constexpr int GV_FRAME_LINE = 1;
constexpr int GV_FRAME_BOX = 2;
constexpr int GV_FRAME_ELLIPSE = 3;

// Zones of the selection frame under the mouse.
constexpr int GV_ZONE_NONE = 9;
constexpr int GV_ZONE_MOVE = 8;

// System cursors (the program carries no cursor resources of its own, so every
// named cursor falls back to one of these).
enum class GvCursor { Arrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll };

// The cursor as the tools ask for it: a resource name with its system fallback.
struct GvCursorChoice {
    const char* name { nullptr };  // "GVRES_CUR_..." or null for a plain system cursor
    GvCursor shown { GvCursor::Arrow };
};

class CGvLayerToolHost {
public:
    virtual ~CGvLayerToolHost() = default;
    // Draws the frame once in XOR (a second call removes it).
    virtual void XorFrame(const RECT& frame, int style) = 0;
    // Shows the canvas's view on the window: the changed part, or all of it.
    virtual void ShowCanvas(BYTE all) = 0;
    virtual void ShowCursor(const GvCursorChoice& cursor) = 0;
    virtual void CaptureMouse() = 0;
    // Releases the capture when this window holds it.
    virtual void ReleaseMouse() = 0;
    virtual bool HoldsCapture() = 0;
    // WM_LAYER_DBLCLK to the parent, sent. The parent may run a dialog or
    // destroy the window (and these tools) before it returns.
    virtual void ReportDoubleClick(int layer) = 0;
};

class CGvLayerTools {
public:
    CGvLayerTools(CGvLayerCanvas& canvas, CGvLayerToolHost& host);
    ~CGvLayerTools();
    CGvLayerTools(const CGvLayerTools&) = delete;
    CGvLayerTools& operator=(const CGvLayerTools&) = delete;

    // A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN ... WM_RBUTTONDBLCLK) with
    // its MK_ key flags and window point. False when the tools were destroyed
    // while handling it (the caller must not touch them or their window).
    bool OnMouseMessage(UINT message, WPARAM keys, int x, int y);
    // The mouse capture was taken away: a drag in progress ends cleanly.
    void OnCaptureLost();
    // The tool logic proper, for one mouse code.
    bool Input(int code, WPARAM keys, int x, int y);

    void SelectLayer(int index, BYTE show);
    BOOL SetTool(int tool);
    // Recomposes the canvas (the changed area, or all) and shows it.
    void Redraw(BYTE all);
    void SetTolerance(int tolerance) { m_tolerance = tolerance; }
    int GetTolerance() const { return m_tolerance; }

    int GetTool() const { return m_tool; }
    int GetSelectedLayer() const { return m_selected; }
    int GetHitZone() const { return m_hitZone; }
    bool IsFrameShown() const { return m_frameShown != 0; }
    int GetFrameStyle() const { return m_frameStyle; }
    RECT GetFrame() const { return m_frame; }
    double GetFrameAspect() const { return m_frameAspect; }
    double GetImageAspect() const { return m_imageAspect; }
    bool IsLeftDragging() const { return m_leftDragging != 0; }
    bool IsRightDragging() const { return m_rightDragging != 0; }
    const GvCursorChoice& GetCursor() const { return m_cursor; }

    static bool IsPaintTool(int tool);

private:
    void ShowFrame(const RECT& frame, int style);
    void HideFrame();
    void SetCursor(const char* name, GvCursor shown);
    void Hover(int x, int y);
    void DragStep(WPARAM keys, int x, int y);
    void EndDrag();
    void PaintInput(int code, int x, int y);
    bool DoubleClick();
    // The selected layer, when it is still there.
    bool HasSelection() const;

    CGvLayerCanvas& m_canvas;
    CGvLayerToolHost& m_host;
    std::shared_ptr<bool> m_alive;  // false once destroyed, for calls that outlive a report

    GvCursorChoice m_cursor;
    BYTE m_leftDragging { 0 };
    BYTE m_leftMoved { 0 };
    POINT m_leftPoint { 0, 0 };   // press point, then the last drag step
    POINT m_pressPoint { 0, 0 };  // press point of the left button (rubber bands)
    BYTE m_rightDragging { 0 };
    BYTE m_rightMoved { 0 };
    POINT m_rightPoint { 0, 0 };
    BYTE m_frameShown { 0 };
    int m_frameStyle { GV_FRAME_SELECTION };
    RECT m_frame { -1, -1, -1, -1 };  // window coordinates
    int m_tool { GV_TOOL_SELECT };
    int m_selected { -1 };
    double m_frameAspect { 1.0 };  // height / width of the frame when selected
    double m_imageAspect { 1.0 };  // height / width of the shown part of the image
    int m_hitZone { GV_ZONE_NONE };
    int m_tolerance { 1 };
    POINT m_lastPaint { 0, 0 };  // layer coordinates
    bool m_strokeOpen { false };  // a pen stroke is open on the selected image
};
