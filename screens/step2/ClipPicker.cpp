/*
 * Passes the dialog's timer ticks, button clicks and cell clicks on to the cell list, which does
 * the loading, adding, editing and deleting. The dialog itself only decides when to close: OK, or
 * a cell click for which the list returns true, ends it with IDOK, and Cancel ends it with
 * IDCANCEL.
 */
#include "screens/step2/ClipPicker.h"

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/materials/ClipListLayout.h"

namespace {

using namespace clip_picker_layout;


}  // namespace

CClipPickerDialog::CClipPickerDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CClipPickerDialog::~CClipPickerDialog() = default;

void CClipPickerDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    const PackedDib* dib = picture.GetPackedDib();
    m_buttons.Create(this, kButtons, dib, 0);
    m_cells.Create(this, dib);
    // Comes last because the cells must exist before loading starts.
    m_cells.StartLoading(this);
}

void CClipPickerDialog::OnButtonClicked(int id)
{
    switch (id) {
    case clip_list_layout::kNewClipId: m_cells.AddClip(this); break;
    case clip_list_layout::kEditClipId: m_cells.EditChosen(this); break;
    case clip_list_layout::kDeleteClipId: m_cells.DeleteChosen(this); break;
    case kOkId: EndDialog(IDOK); break;
    case kCancelId: EndDialog(IDCANCEL); break;
    default: break;
    }
}

void CClipPickerDialog::OnCellClick(WPARAM code, int index)
{
    if (m_cells.OnCellClick(code, index))
        EndDialog(IDOK);
}

LRESULT CClipPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Every timer id goes to the list, so a timer added to the dialog itself would have to be told
    // apart here.
    case WM_TIMER: m_cells.OnTimer(this, wParam); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CELL_CLICK: OnCellClick(wParam, static_cast<int>(lParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
