// The drawing row (row 10): the pen, eraser and fill tools of the drawing page
// set the brush of the row's picture and the tool of the layer window, whose
// mouse handling then paints. The pen colour always carries the pen alpha in
// its top byte, so switching between eraser and pen gives back the pen as the
// user set it.
#include "document/CardDocument.h"
#include "imaging/GvDib32.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerTools.h"
#include "imaging/GvLayerWindow.h"

namespace {

std::uint32_t SwapRedBlue(std::uint32_t colour)
{
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

std::uint32_t WithAlpha(std::uint32_t colour, int alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
}

}  // namespace

CGvDib32* CCardDocument::DrawingPicture() const
{
    if (!m_layerWindow)
        return nullptr;
    const GvLayer& layer = m_layerWindow->canvas.layers[CARD_ROW_DRAWING];
    return layer.type == GV_LAYER_DIB32 ? layer.dib32 : nullptr;
}

void CCardDocument::ApplyPenShape()
{
    int tool = GV_TOOL_PSETLINE;
    switch (m_penShape) {
    case CARD_SHAPE_LINE: tool = GV_TOOL_LINE; break;
    case CARD_SHAPE_BOX: tool = GV_TOOL_BOXFILL; break;
    case CARD_SHAPE_ELLIPSE: tool = GV_TOOL_CIRCLEFILL; break;
    default: break;
    }
    m_layerWindow->SelectLayer(CARD_ROW_DRAWING, 0);
    m_layerWindow->SetTool(tool);
}

void CCardDocument::SetDrawingMode(BYTE on)
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr)
        return;
    m_drawingOn = on;
    CGvLayerCanvas& canvas = m_layerWindow->canvas;
    if (on == 1) {
        canvas.BeginEdit(CARD_ROW_DRAWING);
        m_penTool = CARD_PEN_DRAW;
        m_penAlpha = 255;
        m_penColour = WithAlpha(m_penColour, m_penAlpha);
        CGvBrush& brush = picture->GetBrush();
        brush.SetLinkAlpha(1);
        brush.SetColour(m_penColour);
        brush.SetSoftEdge(0);
    } else {
        canvas.EndEdit();
        m_layerWindow->SelectLayer(-1, 0);
        m_layerWindow->SetTool(GV_TOOL_SELECT);
    }
}

void CCardDocument::SetPenTool(int tool)
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr)
        return;
    m_penTool = tool;
    CGvBrush& brush = picture->GetBrush();
    switch (tool) {
    case CARD_PEN_DRAW:
        ApplyPenShape();
        brush.SetLinkAlpha(1);
        brush.SetColour(m_penColour);
        break;
    case CARD_PEN_FILL:
        m_layerWindow->SelectLayer(CARD_ROW_DRAWING, 0);
        m_layerWindow->SetTool(GV_TOOL_PAINT);
        break;
    case CARD_PEN_ERASE:
        // Colour 0 at full strength writes fully transparent pixels.
        ApplyPenShape();
        brush.SetLinkAlpha(0);
        brush.SetAlpha(255);
        brush.SetColour(0);
        break;
    default: ApplyPenShape(); break;
    }
}

void CCardDocument::SetPenShape(int shape)
{
    if (DrawingPicture() == nullptr)
        return;
    m_penShape = shape;
    ApplyPenShape();
}

void CCardDocument::SetPenWidth(int width)
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr)
        return;
    m_penWidth = width < 1 ? 1 : (width > 256 ? 256 : width);
    picture->GetBrush().SetSize(m_penWidth);
}

void CCardDocument::SetPenColour(COLORREF colour)
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr)
        return;
    m_penColour = WithAlpha(SwapRedBlue(colour), m_penAlpha);
    // The eraser keeps writing transparency; the colour waits for the pen.
    if (m_penTool != CARD_PEN_ERASE)
        picture->GetBrush().SetColour(m_penColour);
}

COLORREF CCardDocument::GetPenColour() const
{
    return SwapRedBlue(m_penColour & 0x00FFFFFFu);
}

void CCardDocument::SetPenAlpha(int alpha)
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr || alpha < 0 || alpha > 255)
        return;
    m_penAlpha = alpha;
    m_penColour = WithAlpha(m_penColour, alpha);
    picture->GetBrush().SetAlpha(alpha);
}

void CCardDocument::SetFillTolerance(int tolerance)
{
    if (DrawingPicture() == nullptr)
        return;
    m_fillTolerance = tolerance;
    m_layerWindow->SetTolerance(tolerance);
}

void CCardDocument::UndoDrawing()
{
    if (DrawingPicture() == nullptr)
        return;
    m_layerWindow->canvas.UndoEdit();
    Redraw(0);
}

void CCardDocument::ClearDrawing()
{
    CGvDib32* picture = DrawingPicture();
    if (picture == nullptr)
        return;
    m_layerWindow->canvas.CommitEdit();
    CGvBrush& brush = picture->GetBrush();
    brush.SetLinkAlpha(0);
    brush.SetAlpha(255);
    brush.SetColour(0);
    // The picture is the canvas's size, so view and picture coordinates agree.
    picture->BoxFill(0, 0, m_canvasWidth, m_canvasHeight);
    brush.SetLinkAlpha(1);
    brush.SetColour(m_penColour);
    Redraw(1);
}
