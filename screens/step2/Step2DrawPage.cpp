/*
 * Turns the page's controls into pen settings on the document. Each choice is kept in a member and
 * passed on at once, so the settings can be sent again after a clear or a change of tool.
 * CreateControls sets the starting colour and opacity before it calls ResetTools, which sends the
 * whole set. Button messages arrive with an id and a group value, and the handlers branch on the
 * value first. The document must outlive the page, as the destructor still calls it.
 */
#include "screens/step2/Step2DrawPage.h"

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/window/DCs.h"
#include "screens/step2/Step2DrawLayout.h"

namespace {

using namespace step2_draw_layout;

constexpr int kClearQuestion = 21;

}  // namespace

CDrawingPage::~CDrawingPage()
{
    // Leaving the page in any way ends drawing mode on the card.
    if (m_document)
        m_document->SetDrawingMode(false);
}

bool CDrawingPage::Create(CWnd* owner, CCardDocument* document)
{
    return CreateFromPicture(owner, document, kPicture);
}

// The groups share one id range without overlap, so at most one of them can answer; the swatches
// are asked last.
CPictureButton* CDrawingPage::FindButton(int id)
{
    for (CPictureButton* b : { m_tools.Find(id), m_shapes.Find(id), m_widths.Find(id), m_plain.Find(id) })
        if (b)
            return b;
    return m_swatches.Find(id);
}

void CDrawingPage::CreateControls()
{
    m_tools.Create(this, kToolButtons, m_strips, kValueTool);
    m_shapes.Create(this, kShapeButtons, m_strips, kValueShape);
    m_widths.Create(this, kWidthButtons, m_strips, kValueWidth);
    m_plain.Create(this, kPlainButtons, m_strips, 0);
    m_swatches.Create(this, kColourBoxAt, kColourBoxId, kFirstSwatchId, kValueSwatch);
    m_slider.Create(this, m_strips, kSliderAt, kSliderTrack, kSliderThumb, kOpacitySlider, kSliderStartOffset);

    m_opacity = 255;
    m_tool = 0;
    m_tools.CheckOnly(kPenId);
    m_shape = 0;
    m_shapes.CheckOnly(kFirstShapeId);
    m_width = 0;
    m_widths.CheckOnly(kFirstWidthId);
    // Colour and opacity have to be set by now, because ResetTools sends both without choosing
    // them itself.
    m_colour = m_swatches.First();
    m_document->Select(CARD_ROW_DRAWING);
    m_document->SetDrawingMode(true);
    ResetTools();
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitlePicture));
}

// Returns to pen, freehand and width 1, but keeps the colour and opacity, so these survive a
// clear.
void CDrawingPage::ResetTools()
{
    m_document->SetDrawingMode(true);
    m_shapes.ShowEnabled(true);
    m_widths.ShowEnabled(true);
    m_tool = 0;
    m_shape = 0;
    m_width = 0;
    m_tools.CheckOnly(kPenId);
    m_shapes.CheckOnly(kFirstShapeId);
    m_widths.CheckOnly(kFirstWidthId);
    m_document->SetPenTool(CARD_PEN_DRAW);
    m_document->SetPenShape(CARD_SHAPE_FREEHAND);
    m_document->SetPenWidth(kWidths[0]);
    m_document->SetPenColour(m_colour);
    m_document->SetPenAlpha(m_opacity);
    m_document->SetFillTolerance(m_fillTolerance);
}

void CDrawingPage::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    // Painted after the face, which would otherwise cover the current colour.
    dc->FillSolidRect(kColourBox, m_colour);
}

void CDrawingPage::RedrawColourBox()
{
    InvalidateRect(&kColourBox, FALSE);
}

// An unknown id returns before any button is touched. Pen and fill send the opacity again; the
// eraser leaves it alone.
void CDrawingPage::ChooseTool(int id)
{
    switch (id) {
    case kPenId:
        m_tool = 0;
        m_document->SetPenTool(CARD_PEN_DRAW);
        m_document->SetPenAlpha(m_opacity);
        break;
    case kEraserId:
        m_tool = 1;
        m_document->SetPenTool(CARD_PEN_ERASE);
        break;
    case kFillId:
        m_tool = 2;
        m_document->SetPenTool(CARD_PEN_DRAW);
        m_document->SetPenTool(CARD_PEN_FILL);
        m_document->SetPenAlpha(m_opacity);
        break;
    default: return;
    }
    // A fill has no shape and no width.
    m_shapes.ShowEnabled(m_tool != 2);
    m_widths.ShowEnabled(m_tool != 2);
    // The chosen button has latched itself, so only its neighbours need releasing.
    m_tools.UncheckAllBut(id);
}

void CDrawingPage::OnButtonLatched(int id, int value)
{
    switch (value) {
    case kValueTool: ChooseTool(id); break;
    case kValueShape:
        if (m_shapes.Holds(id)) {
            m_shape = id - kFirstShapeId;
            m_document->SetPenShape(m_shape);
            m_shapes.UncheckAllBut(id);
        }
        break;
    case kValueWidth:
        // The check keeps the index within kWidths: ids 1288 to 1291 give 0 to 3.
        if (m_widths.Holds(id)) {
            m_width = id - kFirstWidthId;
            m_document->SetPenWidth(kWidths[static_cast<size_t>(m_width)]);
            m_widths.UncheckAllBut(id);
        }
        break;
    default: break;
    }
}

// Swatches and the colour dialog both end here, so the member, the document's pen and the box on
// the page stay in step.
void CDrawingPage::SetColour(COLORREF colour)
{
    m_colour = colour;
    m_document->SetPenColour(colour);
    RedrawColourBox();
}

void CDrawingPage::OnButtonClicked(int id, int value)
{
    if (value == kValueSwatch) {
        // Colours are ignored while the eraser is active, so the pen's colour is unchanged when
        // the user goes back to it.
        if (m_tool != 1 && m_swatches.IsSwatch(id))
            SetColour(m_swatches.ColourOf(id));
        return;
    }
    if (value != 0)
        return;
    if (id == kUndoId) {
        m_document->UndoDrawing();
    } else if (id == kClearId) {
        // An answer of 0 means go ahead; anything else leaves the drawing and the tools as they
        // are.
        if (ShowMessage(this, kClearQuestion) == 0) {
            m_document->ClearDrawing();
            ResetTools();
        }
    }
}

void CDrawingPage::OnButtonDblClk(int id)
{
    if (id != kColourBoxId || m_tool == 1)
        return;
    CCardSettings& settings = theApp().settings;
    // Cancelling the dialog keeps the present colour.
    if (settings.ChoosePaintColor() == IDOK)
        SetColour(settings.GetChosenPaintColor());
}

void CDrawingPage::OnSliderChanged(int slider, int value)
{
    if (slider != kOpacitySlider)
        return;
    // Remembered so that ChooseTool and ResetTools can send it again later.
    m_opacity = value;
    m_document->SetPenAlpha(value);
}

LRESULT CDrawingPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For slider messages the same two parameters hold the slider's number and its new value.
    const int id = static_cast<int>(wParam), value = static_cast<int>(lParam);
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(id, value); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(id, value); return 0;
    case WM_BUTTON_DBLCLK: OnButtonDblClk(id); return 0;
    case WM_SLIDER_CHANGED: OnSliderChanged(id, value); return 0;
    default: return CStep2SubPage::WindowProc(message, wParam, lParam);
    }
}

void RegisterDrawingPage()
{
    SetStep2SubPageFactory(step2_layout::kDrawingPage, [] { return std::make_unique<CDrawingPage>(); });
}
