/*
 * Shows one saved card as a thumbnail and passes mouse clicks to its owner. Load and Clear change
 * the picture, Select and Unselect change the mark, and each real change ends in Redraw, which
 * paints at once through the same DrawBackground. Clicks change nothing here: the cell only posts
 * its index, and the owner decides what becomes selected.
 */
#include "print/PrintCell.h"

#include "app/Messages.h"
#include "document/Catalogue.h"
#include "platform/window/DCs.h"
#include "print/PrintWizardParts.h"
#include "print/layouts/PrintWizardLayout.h"

using namespace print_wizard_layout;

CPrintCardCell::~CPrintCardCell() = default;

bool CPrintCardCell::Create(CWnd* owner, const CDibImage& panelPicture, POINT position, const RECT& source,
                            CSavedCardCatalog* catalog, int index)
{
    m_catalog = catalog;
    m_index = index;
    return CreateFromDibRect(owner, panelPicture.GetPackedDib(), position, source);
}

// The old thumbnail goes first, so a failed read cannot leave the previous card on show. The
// selected flag is left alone: a marked cell stays marked for its new card.
void CPrintCardCell::Load(int card)
{
    m_thumbnail.Free();
    int orientation = 0;
    PackedDib* block =
        m_catalog ? m_catalog->LoadInfo(card, &orientation, nullptr, nullptr, nullptr, nullptr, 0) : nullptr;
    // Whatever non-zero value marks a portrait card, it prints turned, so it shows upright here.
    m_orientation = orientation != 0 ? 1 : 0;
    m_hasPicture = print_wizard::TakeLibraryPicture(m_thumbnail, block);
    Redraw();
}

void CPrintCardCell::Clear()
{
    m_thumbnail.Free();
    m_hasPicture = false;
    Redraw();
}

void CPrintCardCell::Select()
{
    if (m_selected || !m_hasPicture)
        return;
    m_selected = true;
    Redraw();
}

void CPrintCardCell::Unselect()
{
    if (!m_selected)
        return;
    m_selected = false;
    Redraw();
}

void CPrintCardCell::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    const bool portrait = m_orientation != 0;
    // The red area is filled before the thumbnail is drawn over it, so only its edge remains as
    // the border.
    if (m_selected)
        dc->FillSolidRect(portrait ? kTallSelection : kWideSelection, RGB(255, 0, 0));
    if (m_hasPicture)
        m_thumbnail.DrawAt(dc, portrait ? kTallThumbnailAt : kWideThumbnailAt);
}

void CPrintCardCell::Redraw()
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    DrawBackground(&dc);
}

LRESULT CPrintCardCell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        if (m_hasPicture)
            PostToOwner(WM_CELL_CLICK, CELL_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_hasPicture)
            PostToOwner(WM_CELL_CLICK, CELL_DBLCLK, m_index);
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
