// Cells load 100 ms after the panel opens, so the panel shows at once and the
// thumbnails follow. Every page turn and button leaves an empty catalogue alone.
#include "print/ArrangePanel.h"

#include "app/CardApp.h"
#include "app/Messages.h"
#include "document/Catalogue.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"
#include "print/PrintWizardParts.h"
#include "print/PrintWizardScreen.h"

using namespace print_wizard_layout;

namespace {

constexpr UINT_PTR kFirstLoadTimer = 1;

// The preview lives in a function-local static, so every panel shares one and it is constructed on
// first use. While it is empty, a double click on a cell does no more than select it.
SavedCardPreview& CardPreview()
{
    static SavedCardPreview preview;
    return preview;
}

}  // namespace

void CPrintArrangePanel::SetCardPreview(SavedCardPreview preview)
{
    CardPreview() = std::move(preview);
}

CPrintArrangePanel::~CPrintArrangePanel() = default;

bool CPrintArrangePanel::Create(CPrintWizardScreen* screen, CSavedCardCatalog* catalog)
{
    m_screen = screen;
    m_catalog = catalog;
    CDibImage picture;
    LoadScreenPicture(picture, kArrangePicture);
    // m_source points at a local picture, so it may stay set only while the window is being
    // created. CreateControls cuts the buttons and digits from it, and it is cleared before the
    // picture goes out of scope.
    m_source = &picture;
    const bool created = CreateFromDibRect(screen, picture.GetPackedDib(), kPanelAt, kPanelFace);
    m_source = nullptr;
    return created;
}

void CPrintArrangePanel::CreateControls()
{
    if (m_source) {
        print_wizard::CreateButtons(this, kArrangeButtons, m_buttons, *m_source);
        for (int d = 0; d < 10; ++d)
            print_wizard::CutPicture(m_digits[static_cast<size_t>(d)], *m_source, Digit(d));
        print_wizard::CutPicture(m_digits[10], *m_source, kDigitSeparator);
    }
    for (int i = 0; i < kCellsPerPage; ++i) {
        const POINT at = kCellAt[static_cast<size_t>(i)];
        m_cells[static_cast<size_t>(i)].Create(this, m_picture, at, MakeRect(at.x, at.y, kCellSize.cx, kCellSize.cy),
                                               m_catalog, i);
    }
    m_cardCount = m_catalog ? m_catalog->GetCount() : 0;
    // Rounds up so that a partly filled last page counts. If a page held 6 cells, 13 cards would
    // give (13 + 5) / 6 = 3 pages, and no cards give 0.
    m_pageCount = (m_cardCount + kCellsPerPage - 1) / kCellsPerPage;
    m_currentPage = 1;
    m_first = 0;
    m_selected = 0;
    SetTimer(kFirstLoadTimer, kFirstLoadMs);
}

CPictureButton* CPrintArrangePanel::GetButton(int id)
{
    return print_wizard::FindButton(m_buttons, id);
}

void CPrintArrangePanel::OnFirstLoad()
{
    // The timer would keep firing, so it is stopped first and the cells load once.
    KillTimer(kFirstLoadTimer);
    ReloadCells();
    m_cells[static_cast<size_t>(m_selected)].Select();
}

// Cells past the last card are cleared, otherwise a short last page would keep thumbnails of the
// page shown before.
void CPrintArrangePanel::ReloadCells()
{
    for (int i = 0; i < kCellsPerPage; ++i) {
        CPrintCardCell& cell = m_cells[static_cast<size_t>(i)];
        if (m_first + i < m_cardCount)
            cell.Load(m_first + i);
        else
            cell.Clear();
    }
}

// Expects first to be a multiple of kCellsPerPage and below m_cardCount. With a larger value the
// selection below would become negative and index outside m_cells.
void CPrintArrangePanel::TurnTo(int first)
{
    m_first = first;
    ReloadCells();
    m_currentPage = m_first / kCellsPerPage + 1;
    if (IsWindow()) {
        // Draws the new page number straight onto the window, without waiting for a paint message.
        CClientDC dc(this);
        DrawDigits(&dc);
    }
    m_cells[static_cast<size_t>(m_selected)].Unselect();
    // With 6 cells a page, 13 cards and cell 4 selected, turning to first = 12 gives 16 >= 13, so
    // the selection moves to 13 - 12 - 1 = 0.
    if (m_first + m_selected >= m_cardCount)
        m_selected = (m_cardCount - m_first) - 1;  // the last filled cell of the page
    m_cells[static_cast<size_t>(m_selected)].Select();
}

void CPrintArrangePanel::SelectCell(int cell)
{
    if (cell < 0 || cell >= kCellsPerPage)
        return;
    // Unselecting comes first, so choosing the cell that is already selected leaves it selected.
    m_cells[static_cast<size_t>(m_selected)].Unselect();
    m_cells[static_cast<size_t>(cell)].Select();
    m_selected = cell;
}

void CPrintArrangePanel::OnButtonClicked(int id)
{
    // Without cards, a page turn would set m_selected to -1.
    if (m_cardCount <= 0)
        return;
    switch (id) {
    case kPreviousPage: {
        const int first = m_first - kCellsPerPage;
        // Going back from the first page wraps to the last: 13 cards at 6 a page give (12 / 6) * 6
        // = 12.
        TurnTo(first < 0 ? ((m_cardCount - 1) / kCellsPerPage) * kCellsPerPage : first);
        break;
    }
    case kNextPage: {
        const int first = m_first + kCellsPerPage;
        TurnTo(first >= m_cardCount ? 0 : first);
        break;
    }
    case kPutCard:
        if (m_screen && m_first + m_selected < m_cardCount)
            m_screen->SetPlaceCard(m_first + m_selected);
        break;
    default: break;
    }
}

void CPrintArrangePanel::OnCellClick(WPARAM code, int cell)
{
    // A click on a cell without a card keeps the current selection.
    if (cell < 0 || cell >= kCellsPerPage || m_first + cell >= m_cardCount)
        return;
    SelectCell(cell);
    if (code != CELL_DBLCLK || !CardPreview())
        return;
    const int entry = m_first + cell;
    const int orientation = m_cells[static_cast<size_t>(cell)].GetOrientation();
    // Any answer but IDOK leaves the settings and the placed card as they were, though the clicked
    // cell stays selected.
    if (CardPreview()(this, m_catalog, entry, orientation) != IDOK)
        return;
    char path[kCataloguePathBytes];
    m_catalog->GetFilePath(entry, path, sizeof path);
    CCardSettings& settings = theApp().settings;
    settings.SetSavedCardPath(path);
    settings.SetSavedCardOrientation(orientation);
    if (m_screen)
        m_screen->SetPlaceCard(m_first + m_selected);
}

void CPrintArrangePanel::DrawBackground(CDC* dc)
{
    // The base class draws first, so that the digits end up on top of its picture.
    CPictureWnd::DrawBackground(dc);
    DrawDigits(dc);
}

void CPrintArrangePanel::DrawDigits(CDC* dc)
{
    if (m_cardCount == 0)
        return;
    print_wizard::DrawTwoDigits(dc, m_digits, m_currentPage, &kDigitX[0], kDigitY);
    m_digits[10].Draw(dc, kDigitX[2], kDigitY);
    print_wizard::DrawTwoDigits(dc, m_digits, m_pageCount, &kDigitX[3], kDigitY);
}

LRESULT CPrintArrangePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kFirstLoadTimer)
            OnFirstLoad();
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    case WM_CELL_CLICK:
        OnCellClick(wParam, static_cast<int>(lParam));
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
