/*
 * Joins three buttons to a crop tool, which does the actual work on the photo of the given slot.
 * CreateControls builds the buttons and then the tool; from then on WindowProc passes each click
 * to OnButtonClicked, which calls the tool, ends the dialog, or does both.
 */
#include "screens/step2/PhotoTrimDialog.h"

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/parts/ScreenParts.h"

using namespace photo_trim_layout;

CTrimDialog::CTrimDialog(CWnd* owner, CCardDocument* document, int slot)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_document(document)
    , m_slot(slot)
{
}

// The buttons go before the tool (members are destroyed in reverse order).
CTrimDialog::~CTrimDialog() = default;

CPictureButton* CTrimDialog::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CTrimDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    CreateButtons(this, kButtons, m_buttons, picture);
    m_tool.Create(this, kToolAt.x, kToolAt.y, m_slot, m_document);
}

void CTrimDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kApplyId:
        // The selection is applied while the dialog is still running, and IDOK then tells the
        // caller so. Start over leaves the dialog open, and cancel never calls the tool.
        m_tool.Apply();
        EndDialog(IDOK);
        break;
    case kResetId:
        m_tool.ResetSelection();
        break;
    case kCancelId:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

LRESULT CTrimDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
