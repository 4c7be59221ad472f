// With no templates every cell is empty, the digits read page 1 of 0, and OK,
// the page buttons and the cells do nothing: nothing is selected that could
// be previewed, so no disc prompt can start for a template that is not there.
#include "screens/templates/TemplateScreen.h"

#include <cstring>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"
#include "screens/templates/TemplateLayout.h"

namespace {

using namespace template_layout;

constexpr UINT_PTR kScanTimer = 1;

int CardKind()
{
    // Any kind other than 1 counts as 0, so the result can be used as an index into the two kind
    // pictures.
    return theApp().settings.GetCardKind() == 1 ? 1 : 0;
}

std::string TemplateFileName(const CTemplateCatalog& catalog, int entry)
{
    char name[kCataloguePathBytes];
    catalog.GetTemplateFileName(entry, name, sizeof name);
    return name;
}

}  // namespace

// ---- cell ----

CTemplateCell::~CTemplateCell()
{
    m_thumbnail.Free();
}

// Cuts the mark pictures into m_marks, where DrawBackground picks one with the mark code as index.
// `index` is the cell's place on the page and goes back to the owner with each click.
bool CTemplateCell::Create(CWnd* owner, const CDibImage& background, const CDibImage& strip, POINT position,
                           const RECT& source, int index)
{
    m_index = index;
    for (int k = 0; k < kMarkCount; ++k) {
        CDibImage& mark = m_marks[static_cast<size_t>(k)];
        const RECT r = Mark(k);
        mark.Allocate(r.right - r.left, r.bottom - r.top, 24);
        mark.CopyFromRect(strip.GetPackedDib(), r);
    }
    return CreateFromDibRect(owner, background.GetPackedDib(), position, source);
}

// Does not touch the highlight: a cell that was highlighted on the last page stays so until the
// screen changes it.
void CTemplateCell::Load(CTemplateCatalog& catalog, int templateIndex)
{
    m_thumbnail.Free();
    m_templateIndex = templateIndex;
    const std::string name = TemplateFileName(catalog, templateIndex);
    // Comes before LoadThumbnail below, which reads the picture of the same template.
    DataPaths().EnsureTemplateThumb(CardKind(), name);
    const bool wide = CCardSettings::IsWideTemplate(name.c_str()) != 0;
    // The thumbnail starts 2 pixels inside the highlight in both directions: wide, (2, 24) against
    // (0, 22); tall, (24, 2) against (22, 0).
    m_thumbAt = wide ? kWideThumbAt : kTallThumbAt;
    m_highlightRect = wide ? kWideHighlight : kTallHighlight;
    m_markCode = CCardSettings::GetTemplateMarkCode(name.c_str());
    TakeLibraryPicture(m_thumbnail, catalog.LoadThumbnail(templateIndex));
    Redraw();
}

// Resets the state without a redraw; the caller has to invalidate the cell. The index -1 marks it
// as empty, which stops both the drawing and the mouse notices.
void CTemplateCell::Clear()
{
    m_thumbnail.Free();
    m_highlighted = false;
    m_templateIndex = -1;
    m_markCode = -1;
}

void CTemplateCell::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    if (m_templateIndex < 0)
        return;
    // The highlight is filled first and the thumbnail drawn over it, so only its edge stays
    // visible; the mark comes last, on top.
    if (m_highlighted)
        FillHighlight(dc, m_highlightRect);
    if (m_thumbnail.IsPicture24())
        m_thumbnail.DrawAt(dc, m_thumbAt);
    // Code 6 (a letter without a mark) has no picture: nothing is drawn there.
    if (theApp().settings.GetLocalIcon() != 1 && m_markCode >= 0 && m_markCode < kMarkCount)
        m_marks[static_cast<size_t>(m_markCode)].DrawAt(dc, kMarkAt);
}

LRESULT CTemplateCell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        // Sends the place on the page, not the template index; the screen adds the first index of
        // the page.
        if (m_templateIndex >= 0)
            PostToOwner(WM_CHILD_NOTIFY, NOTIFY_TEMPLATE_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_templateIndex >= 0)
            PostToOwner(WM_CHILD_NOTIFY, NOTIFY_TEMPLATE_DBLCLK, m_index);
        return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- previews ----

CTemplatePreviewDialog::CTemplatePreviewDialog(CWnd* owner, const char* picture, std::span<const ScreenButton> buttons,
                                               CTemplateCatalog* catalog, int entry)
    : CPreviewDialog(owner, picture, buttons)
    , m_catalog(catalog)
    , m_entry(entry)
{
}

// Runs from the base class's timer, after the dialog has opened, so the catalog must stay alive
// and unchanged while the dialog is up.
void CTemplatePreviewDialog::LoadPreview(CDibImage& preview, POINT& at)
{
    const std::string name = TemplateFileName(*m_catalog, m_entry);
    at = CCardSettings::IsWideTemplate(name.c_str()) ? kWidePreviewAt : kTallPreviewAt;
    SetCursorShape(CursorShape::Wait);
    TakeLibraryPicture(preview, m_catalog->LoadZoom(m_entry));
    SetCursorShape(CursorShape::Arrow);
}

CTemplateZoomDialog::CTemplateZoomDialog(CWnd* owner, CTemplateCatalog* catalog, int entry)
    : CTemplatePreviewDialog(owner, kZoomPicture, kZoomButtons, catalog, entry)
{
}

CTemplateTextZoomDialog::CTemplateTextZoomDialog(CWnd* owner, CTemplateCatalog* catalog, int entry)
    : CTemplatePreviewDialog(owner, kTextZoomPicture, kTextZoomButtons, catalog, entry)
{
}

void CTemplateTextZoomDialog::OnButtonClicked(int id)
{
    // Does not pass ids on to the base class: there 1280 means OK and 1281 cancel, while here 1280
    // is cancel and 1281 the first text set. The results are 1 and 2 for the sets and 0 for
    // cancel, and ChooseTemplate takes 1 or more as a choice.
    if (id == kTextSetA) {
        theApp().settings.SetTextSetChoice(0);
        EndDialog(1);
    } else if (id == kTextSetB) {
        theApp().settings.SetTextSetChoice(1);
        EndDialog(2);
    } else if (id == kTextZoomCancel) {
        EndDialog(0);
    }
}

// ---- screen ----

CTemplateScreen::CTemplateScreen()
    : CListScreen(kCellsPerPage)
{
}

bool CTemplateScreen::Create(CWnd* owner)
{
    return CreateFromFile(owner, ScreenPicturePath(kBackground));
}

CPictureButton* CTemplateScreen::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CTemplateScreen::CreateControls()
{
    CDibImage strip;
    LoadScreenPicture(strip, kStrip);
    CreateButtons(this, kButtons, m_buttons, strip);
    CutDigits(m_digits, strip, kDigits);
    for (size_t k = 0; k < m_kindPictures.size(); ++k) {
        const RECT r = kKindPicture[k];
        m_kindPictures[k].Allocate(r.right - r.left, r.bottom - r.top, 24);
        m_kindPictures[k].CopyFromRect(strip.GetPackedDib(), r);
    }
    for (int i = 0; i < kCellsPerPage; ++i) {
        const POINT at = kCellAt[i];
        // The source rectangle is the cell's own place in the screen's picture, so an empty cell
        // looks like the background around it.
        m_cells[static_cast<size_t>(i)].Create(this, m_picture, strip, at, MakeRect(at.x, at.y, kCellSize.cx, kCellSize.cy),
                                               i);
    }
    // The scan waits for the timer, so the screen can appear before the folders are read.
    SetTimer(kScanTimer, kScanTimerMs);
}

void CTemplateScreen::OnTimer()
{
    // One scan is enough, so the timer stops at its first tick.
    KillTimer(kScanTimer);
    CCardPaths& paths = DataPaths();
    const int kind = CardKind();
    const std::string thumbs = paths.GetTemplateThumbFolder(kind);
    const std::string zooms = paths.GetTemplateZoomFolder(kind);
    m_list.OpenOnFirst(m_catalog.Scan(thumbs.c_str(), zooms.c_str()));
    // Set before ShowPage, which would otherwise draw no page digits.
    m_scanned = true;
    m_cells[0].Highlight();
    ShowPage();
}

void CTemplateScreen::ShowPage()
{
    SetCursorShape(CursorShape::Wait);
    for (int i = 0; i < kCellsPerPage; ++i) {
        CTemplateCell& cell = m_cells[static_cast<size_t>(i)];
        // With 11 templates and a page that starts at 8, cells 0 to 2 load entries 8 to 10 and
        // cells 3 to 7 are cleared.
        if (m_list.HoldsIndex(m_list.first + i)) {
            cell.Load(m_catalog, m_list.first + i);
        } else {
            cell.Clear();
            cell.Invalidate();
        }
    }
    SetCursorShape(CursorShape::Arrow);
    // Drawn straight to the window, because a page turn redraws the cells but not the screen
    // behind them. DrawBackground draws the same digits again on a repaint.
    CClientDC dc(this);
    DrawDigits(&dc);
}

void CTemplateScreen::DrawDigits(CDC* dc)
{
    // Before the scan there is no page count to show.
    if (m_scanned)
        DrawPageDigits(dc, m_digits, m_list.CurrentPage(), m_list.PageCount(), kPageDigitX, kPageDigitY);
}

void CTemplateScreen::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    m_kindPictures[static_cast<size_t>(CardKind())].DrawAt(dc, kKindAt);
    DrawDigits(dc);
}

void CTemplateScreen::TurnPage(bool forward)
{
    if (m_list.IsEmpty())
        return;
    if (forward)
        m_list.Next();
    else
        m_list.Previous();
    ShowPage();
    // Needed after ShowPage because loaded cells keep their old highlight; without it two cells
    // could appear selected.
    UnhighlightAll(m_cells);
    m_cells[static_cast<size_t>(m_list.cell)].Highlight();
}

void CTemplateScreen::SelectCell(int cell)
{
    // The old cell is released before m_list.cell is overwritten, since that is the only record of
    // it. `cell` must be 0 to 7; OnChildNotify checks this.
    m_cells[static_cast<size_t>(m_list.cell)].Unhighlight();
    m_list.cell = cell;
    m_cells[static_cast<size_t>(cell)].Highlight();
}

void CTemplateScreen::OnButtonClicked(int id)
{
    switch (id) {
    case kOk:
        // The empty test comes first, so Selected() is not asked when there is no entry. The stage
        // changes only if the preview ended with a choice; cancel stays on this screen.
        if (!m_list.IsEmpty() && ChooseTemplate(m_list.Selected()))
            PostToOwner(WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1);
        break;
    case kBack: PostToOwner(WM_STAGE_SWITCH, STAGE_CHOOSE_KIND, 0); break;
    case kPrevious: TurnPage(false); break;
    case kNext: TurnPage(true); break;
    default: break;
    }
}

void CTemplateScreen::OnChildNotify(WPARAM code, LPARAM cell)
{
    if (code != NOTIFY_TEMPLATE_CLICK && code != NOTIFY_TEMPLATE_DBLCLK)
        return;
    // The notices are posted, so the place is checked against the list as it stands on arrival,
    // before it is used as an array index.
    if (cell < 0 || cell >= kCellsPerPage || !m_list.HoldsIndex(m_list.first + static_cast<int>(cell)))
        return;
    SelectCell(static_cast<int>(cell));
    if (code == NOTIFY_TEMPLATE_DBLCLK && ChooseTemplate(m_list.Selected()))
        PostToOwner(WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 1);
}

// Shows the preview that fits the template and returns true if the user accepted it. The settings
// get the name only then; after a cancel the earlier template and title remain.
bool CTemplateScreen::ChooseTemplate(int entry)
{
    if (!m_list.HoldsIndex(entry))
        return false;
    CCardSettings& settings = theApp().settings;
    const std::string name = TemplateFileName(m_catalog, entry);
    // Comes before the dialog, whose timer loads the zoom picture soon after it opens.
    DataPaths().EnsureTemplateZoom(CardKind(), name);
    // Mark code 3 with a local icon other than 1 leads to the choice of two text sets; code -1, or
    // local icon 1 with any code, leads to the plain preview.
    const bool oneTextSet = CCardSettings::GetTemplateMarkCode(name.c_str()) == -1 || settings.GetLocalIcon() == 1;
    bool chosen = false;
    if (oneTextSet) {
        CTemplateZoomDialog dialog(this, &m_catalog, entry);
        if (dialog.DoModal() == IDOK) {
            // Set back to 0, or the second set chosen for an earlier template would still apply.
            settings.SetTextSetChoice(0);
            chosen = true;
        }
    } else {
        CTemplateTextZoomDialog dialog(this, &m_catalog, entry);
        chosen = dialog.DoModal() >= 1;
    }
    if (chosen) {
        settings.SetTemplateName(name.c_str());
        // The title belonged to the earlier choice, so the new template starts without one.
        settings.SetCardTitle("");
    }
    return chosen;
}

LRESULT CTemplateScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Ticks of other timers are swallowed here and do not reach the base class.
        if (wParam == kScanTimer)
            OnTimer();
        return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CHILD_NOTIFY: OnChildNotify(wParam, lParam); return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
