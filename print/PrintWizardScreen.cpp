// The sheet is painted straight onto the screen from the places' thumbnails;
// only the panels are child windows. Every change of the places redraws the
// sheet at once, so the screen always shows what a print would put where.
#include "print/PrintWizardScreen.h"

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MainFrame.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/window/DCs.h"
#include "print/PrintPanel.h"
#include "print/PrintWizardParts.h"
#include "print/StylePanel.h"

using namespace print_wizard_layout;

namespace {

using print_wizard::kErrorFileNotFound;
using print_wizard::kErrorNotValid;
using print_wizard::kQuestionClearSheet;

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them only: with left 10 and right 20, x = 10 is in and x = 20 is out.
bool Holds(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Defined here and not in the header, because destroying the unique_ptr members needs the complete
// panel types, which the header only declares.
CPrintWizardScreen::CPrintWizardScreen() = default;

CPrintWizardScreen::~CPrintWizardScreen()
{
    // The panels hold a pointer to this screen, so they go while it is still whole.
    DeletePanel();
}

bool CPrintWizardScreen::Create(CWnd* owner)
{
    return CreateFromFile(owner, DataPaths().GetScreenPicturePath(kBackground));
}

void CPrintWizardScreen::CreateControls()
{
    CDibImage strip;
    LoadScreenPicture(strip, kStrip);
    print_wizard::CreateButtons(this, kButtons, m_buttons, strip);
    print_wizard::CutPicture(m_selectedFrame, strip, kSelectedFrame);
    print_wizard::CutPicture(m_plainFrame, strip, kPlainFrame);
    print_wizard::CutPicture(m_emptyPlace, strip, kEmptyPlace);
    // The empty picture must have been cut by now, since EmptyPlace copies it into each place.
    for (Place& place : m_places)
        EmptyPlace(place);

    // The scan comes before any panel exists, because the arrange and print panels are given this
    // catalogue, and the places store indices into it.
    m_catalog.Scan(theApp().settings.GetSavedCardFolders());

    m_panel = 0;
    m_style = kStyleOne;
    m_current = 0;
    if (CPictureButton* tab = GetButton(kStyleTab))
        tab->Check();
    SwitchPanel();
}

CPictureButton* CPrintWizardScreen::GetButton(int id)
{
    return print_wizard::FindButton(m_buttons, id);
}

int CPrintWizardScreen::GetCardOfPlace(int place) const
{
    return place >= 0 && place < kPlaceCount ? m_places[static_cast<size_t>(place)].card : -1;
}

// A reference has to refer to something, so a place out of range gives the thumbnail of place 0.
const CDibImage& CPrintWizardScreen::GetThumbnail(int place) const
{
    return m_places[static_cast<size_t>(place >= 0 && place < kPlaceCount ? place : 0)].thumbnail;
}

int CPrintWizardScreen::GetPlaceCard(int position) const
{
    if (position < 0 || position >= kPlaceCount)
        return -1;
    // The table row of the style names the place that prints at this position; the card is then
    // looked up in that place.
    return GetCardOfPlace(kPlaceOfPosition[static_cast<size_t>(m_style)][static_cast<size_t>(position)]);
}

// The places keep their cards; only the selection goes back to 0, because m_current counts
// differently in each style. Place 7, for example, has no counterpart among the rows 0 to 3 of
// kStyleFour.
void CPrintWizardScreen::SetStyle(int style)
{
    if (style < 0 || style >= kStyleCount)
        return;
    m_style = style;
    m_current = 0;
    RedrawSheet();
}

void CPrintWizardScreen::SetPlaceCard(int index)
{
    if (index < 0 || index >= m_catalog.GetCount())
        return;
    // Loaded into a local first, so that a failure leaves the place with its old card and
    // thumbnail.
    CDibImage thumbnail;
    if (!print_wizard::TakeLibraryPicture(thumbnail, m_catalog.LoadSlotThumbnail(index))) {
        // Placing it anyway would show an empty place that prints a card, or
        // fails to, only when the whole sheet is printed.
        char path[kCataloguePathBytes];
        m_catalog.GetFilePath(index, path, sizeof path);
        // A file that opens but gives no thumbnail is reported as not valid, one that does not
        // open as not found.
        ShowError(this, CCardPaths::CanOpenForRead(path) ? kErrorNotValid : kErrorFileNotFound);
        return;
    }
    Place& place = m_places[static_cast<size_t>(m_style == kStyleOne ? 0 : m_current)];
    place.card = index;
    place.thumbnail.Free();
    // Detach hands the picture over to the place, so the local no longer owns it when it is
    // destroyed.
    place.thumbnail.Attach(thumbnail.Detach());
    // After the style's last place the selection wraps round to the first, so further cards
    // replace the earlier ones. kStyleOne stays at place 0.
    if (m_style != kStyleOne)
        m_current = (m_current + 1) % kPlacesOfStyle[static_cast<size_t>(m_style)];
    RedrawSheet();
}

// Each place gets its own copy of the empty picture, so that it can free or replace it without
// touching m_emptyPlace or another place.
void CPrintWizardScreen::EmptyPlace(Place& place)
{
    place.card = -1;
    place.thumbnail.Allocate(kThumbnailSize.cx, kThumbnailSize.cy, 24);
    place.thumbnail.CopyFromImage(m_emptyPlace);
}

void CPrintWizardScreen::OnClick(POINT point)
{
    for (int i = 0; i < kPlaceCount; ++i) {
        if (!Holds(ThumbnailRect(i), point))
            continue;
        // In kStyleFour both places of a row stand for one card, so a click on place 5 selects 5 /
        // 2 = row 2. In kStyleOne every click selects 0.
        m_current = m_style == kStyleOne ? 0 : (m_style == kStyleFour ? i / 2 : i);
        RedrawSheet();
        return;
    }
}

void CPrintWizardScreen::OnButtonClicked(int id)
{
    switch (id) {
    case kQuit: PostToOwner(WM_STAGE_SWITCH, STAGE_QUIT, 0); break;
    case kMainMenu: PostToOwner(WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0); break;
    case kClear:
        // Answer 0 confirms. All eight places are emptied, including those the current style does
        // not show.
        if (ShowMessage(this, kQuestionClearSheet) == 0) {
            for (Place& place : m_places)
                EmptyPlace(place);
        }
        m_current = 0;
        RedrawSheet();
        break;
    default: break;
    }
}

void CPrintWizardScreen::OnTab(int id)
{
    if (id < kStyleTab || id >= kStyleTab + kTabCount)
        return;
    // Tab ids run on from kStyleTab, so the distance from it is the panel number.
    m_panel = id - kStyleTab;
    SwitchPanel();
}

void CPrintWizardScreen::DeletePanel()
{
    m_stylePanel.reset();
    m_arrangePanel.reset();
    m_printPanel.reset();
}

// The old panel is deleted before the new one is made, so at most one exists, and a new panel
// keeps nothing of its earlier state. What must survive a tab switch belongs in the screen.
void CPrintWizardScreen::SwitchPanel()
{
    DeletePanel();
    for (int t = 0; t < kTabCount; ++t) {
        // The tab of the open panel is left alone; the others are released here so that only one
        // looks pressed.
        if (t != m_panel) {
            if (CPictureButton* tab = GetButton(kStyleTab + t))
                tab->Uncheck();
        }
    }
    CPictureButton* clear = GetButton(kClear);
    switch (m_panel) {
    case 0:
        m_stylePanel = std::make_unique<CPrintStylePanel>();
        m_stylePanel->Create(this);
        if (clear)
            clear->ShowDisabled();
        break;
    case 1:
        m_arrangePanel = std::make_unique<CPrintArrangePanel>();
        m_arrangePanel->Create(this, &m_catalog);
        if (clear)
            clear->ShowEnabled();
        break;
    default:
        m_printPanel = std::make_unique<CPrintPanel>();
        m_printPanel->Create(this, &m_catalog);
        if (clear)
            clear->ShowEnabled();
        break;
    }
}

void CPrintWizardScreen::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    DrawSheet(dc);
}

// Maps the eight screen places to the stored ones. kStyleOne shows place 0 everywhere, all of it
// selected; kStyleFour shows each stored place twice, so screen places 4 and 5 both draw
// m_places[2]. Otherwise each place shows its own card.
void CPrintWizardScreen::DrawSheet(CDC* dc)
{
    for (int i = 0; i < kPlaceCount; ++i) {
        int shown = i;
        bool selected = i == m_current;
        if (m_style == kStyleOne) {
            shown = 0;
            selected = true;
        } else if (m_style == kStyleFour) {
            shown = i / 2;
            selected = shown == m_current;
        }
        (selected ? m_selectedFrame : m_plainFrame).DrawAt(dc, FrameAt(i));
        // The thumbnail goes over the frame, which is larger (146 x 90 against 140 x 84), so the
        // reverse order would cover the card.
        const RECT r = ThumbnailRect(i);
        m_places[static_cast<size_t>(shown)].thumbnail.Draw(dc, r.left, r.top);
    }
}

// Paints at once instead of waiting for a paint message; DrawBackground uses the same DrawSheet,
// so both give the same sheet. Without a window there is nothing to draw on.
void CPrintWizardScreen::RedrawSheet()
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    DrawSheet(&dc);
}

LRESULT CPrintWizardScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        // The signed macros keep coordinates right when they are negative.
        OnClick(POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        return 0;
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    case WM_BUTTON_LATCHED:
        OnTab(static_cast<int>(wParam));
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

void RegisterPrintWizard(SavedCardPreview preview)
{
    // The preview is kept by the panel class, not by a screen, so it serves every screen the
    // factory makes later.
    CPrintArrangePanel::SetCardPreview(std::move(preview));
    CMainFrame::SetScreenFactory(ScreenSlot::PrintWizard, [](CMainFrame* frame, LPARAM) -> std::unique_ptr<CWnd> {
        auto screen = std::make_unique<CPrintWizardScreen>();
        screen->Create(frame);
        return screen;
    });
}
