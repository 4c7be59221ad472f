/*
 * Brings one picture into an inbox, from a picture file or an acquisition dialog, and ends with
 * IDOK only once it has passed the size check. An acquisition dialog delivers while it runs: its
 * WM_CHILD_NOTIFY arrives in WindowProc and fills the inbox before RunAcquisitionDialog returns.
 * GetPicture then hands the block out of the inbox.
 */
#include "screens/library/ImageSourceDialog.h"

#include "acquire/PictureImport.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/parts/ScreenParts.h"

namespace {

using namespace image_source_layout;

constexpr int kErrorUnreadable = 10;  // "The picture cannot be read."

}  // namespace

CImageSourceDialog::CImageSourceDialog(CWnd* owner, BYTE mode)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_mode(mode)
{
}

CImageSourceDialog::~CImageSourceDialog() = default;

PackedDib* CImageSourceDialog::GetPicture()
{
    // A refused picture may still lie in the inbox, so m_accepted is tested too. Release empties
    // the inbox, which makes a second call return null.
    return m_accepted && m_inbox.HasPicture() ? m_inbox.Release() : nullptr;
}

CPictureButton* CImageSourceDialog::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CImageSourceDialog::CreateControls()
{
    if (m_mode == IMAGE_SOURCE_FILE_AT_ONCE) {
        // Posted, not called, so the file dialog opens only after this method has returned; this
        // mode creates no buttons.
        PostMessage(WM_BUTTON_CLICKED, kFileId, 0);
        return;
    }
    CDibImage picture;
    LoadPicture(picture);
    m_source = CreateSourceButtons(this, kButtons, m_buttons, picture.GetPackedDib(), kCameraId, kAcquireId);
}

void CImageSourceDialog::OnButtonLatched(int id)
{
    // Ids of other buttons give -1 and leave the chosen source as it was.
    if (const int source = LatchSourceRadio(m_buttons, kCameraId, id); source >= 0)
        m_source = source;
}

void CImageSourceDialog::FromFile()
{
    const std::string path = ChoosePictureFile(this);
    bool accepted = false;
    if (!path.empty()) {
        m_inbox.Free();
        CPictureImport import;
        m_inbox.TakeOver(import.Load(path.c_str()));
        if (!m_inbox.HasPicture())
            ShowError(nullptr, kErrorUnreadable);  // a damaged or unsupported file is said to be one
        else
            accepted = CheckPictureSize(m_inbox.Picture());
    }
    if (accepted)
        Accept();
    else if (m_mode == IMAGE_SOURCE_FILE_AT_ONCE)
        EndDialog(IDCANCEL);
}

void CImageSourceDialog::Accept()
{
    m_accepted = true;
    EndDialog(IDOK);
}

void CImageSourceDialog::Acquire()
{
    // Emptied first, or a picture refused earlier could pass for the result of a run that
    // delivered nothing.
    m_inbox.Free();
    const int result = RunAcquisitionDialog(m_source, this);
    if (result == IDOK && CheckAcquiredPicture(m_inbox))
        Accept();
}

void CImageSourceDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kFileId: FromFile(); break;
    case kAcquireId: Acquire(); break;
    case kCancelId: EndDialog(IDCANCEL); break;
    default: break;
    }
}

LRESULT CImageSourceDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_CHILD_NOTIFY:
        // The acquisition dialogs' step titles have no place here.
        m_inbox.Receive(wParam, lParam);
        return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
