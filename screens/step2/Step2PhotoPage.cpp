/*
 * Edits one of the card's two photos, chosen by m_slot, which is 1 or 4 and doubles as the row
 * selected on the card. The slot radios and the container's row command both go through ShowSlot
 * and then select that row in the document. The action buttons work on the current slot and do
 * nothing when it is empty, except restore, which handles both photos. Crop, colour and frame open
 * modal dialogs; the other actions call the document directly.
 */
#include "screens/step2/Step2PhotoPage.h"

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "screens/step2/PhotoEffectsDialog.h"
#include "screens/step2/PhotoFrameDialog.h"
#include "screens/step2/PhotoTrimDialog.h"
#include "screens/parts/ScreenParts.h"

namespace {

using namespace step2_layout;

// Shown when a restore could not read the card's source again.
constexpr int kRestoreFailedError = 21;

}  // namespace

CPhotoEditPage::~CPhotoEditPage() = default;

bool CPhotoEditPage::Create(CWnd* container, CCardDocument* document)
{
    m_document = document;
    return CreateFromFileRect(container, DataPaths().GetScreenPicturePath(kPicture), kSubPageAt, kPhotoFace);
}

CPictureButton* CPhotoEditPage::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CPhotoEditPage::CreateControls()
{
    CDibImage picture;
    LoadScreenPicture(picture, kPicture);
    CreateButtons(this, kPhotoButtons, m_buttons, picture);
    int slot = 1;
    // Starts on slot 4 only when that is the sole photo; with both or neither, slot 1 is shown.
    if (m_document && !m_document->HasPhoto1() && m_document->HasPhoto2())
        slot = 4;
    ShowSlot(slot);
    if (m_document)
        m_document->Select(m_slot);
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kSubPageTitle[kPhotoPage]));
}

// Sets m_slot and both radios together, so exactly one is checked even when the change came from
// the card and not from a click. Any slot other than 1 is shown as slot 4.
void CPhotoEditPage::ShowSlot(int slot)
{
    m_slot = slot;
    CPictureButton* on = GetButton(slot == 1 ? kSlot1Id : kSlot4Id);
    CPictureButton* off = GetButton(slot == 1 ? kSlot4Id : kSlot1Id);
    on->Check();
    off->Uncheck();
}

// Also false without a document, which is what lets OnButtonClicked use m_document unchecked after
// this test.
bool CPhotoEditPage::SlotHasPhoto() const
{
    if (!m_document)
        return false;
    return m_slot == 1 ? m_document->HasPhoto1() : m_document->HasPhoto2();
}

void CPhotoEditPage::OnButtonLatched(int id)
{
    if (id == kSlot1Id)
        ShowSlot(1);
    else if (id == kSlot4Id)
        ShowSlot(4);
    if (m_document)
        m_document->Select(m_slot);
}

// When the photos are swapped, each row shows the other slot's photo: a double click on row 1 then
// opens slot 4.
void CPhotoEditPage::OnPageCommand(WPARAM row)
{
    const bool swapped = m_document && m_document->ArePhotosSwapped();
    if (row == 1)
        ShowSlot(swapped ? 4 : 1);
    else if (row == 4)
        ShowSlot(swapped ? 1 : 4);
    if (m_document)
        m_document->Select(m_slot);
}

// The dialogs share one constructor form: parent, document, slot. DoModal returns when the dialog
// closes, so a local object lives long enough.
template <class Dialog>
void CPhotoEditPage::RunDialog()
{
    Dialog dialog(this, m_document, m_slot);
    dialog.DoModal();
}

void CPhotoEditPage::OnButtonClicked(int id)
{
    // Handled before the empty-slot test, because restoring can bring back a photo that was
    // deleted.
    if (id == kRestoreId) {
        RestorePhotos();
        return;
    }
    if (!SlotHasPhoto())
        return;
    switch (id) {
    case kCropId: RunDialog<CTrimDialog>(); break;
    case kEffectsId: RunDialog<CEffectDialog>(); break;
    case kRotateId: m_document->RotatePhoto(m_slot); break;
    case kFrontId:
    case kBehindId:
        // 1 puts the photo in front, 0 behind. The slot is then selected again, so the selection
        // stays on the photo just moved.
        m_document->SetPhotoOrder(m_slot, id == kFrontId ? 1 : 0);
        m_document->Select(m_slot);
        break;
    case kFrameId: RunDialog<CPhotoFrameDialog>(); break;
    case kDeleteId: DeletePhoto(); break;
    default: break;
    }
}

// Both photos from the saved card or template the card came from. A photo
// whose source could not be read again is reported, keeps what it showed and
// keeps its colour mode; a restored photo starts without one.
void CPhotoEditPage::RestorePhotos()
{
    if (ShowMessage(this, kRestoreQuestion) != 0 || !m_document)
        return;
    CCardSettings& settings = theApp().settings;
    bool failed = false;
    // Slot 4 is tried even if slot 1 fails, and the failures are collected so that one message at
    // the end covers both.
    for (int slot : { 1, 4 }) {
        const int result = m_document->RestorePhoto(slot);
        if (result == 0) {
            if (slot == 1)
                settings.SetPhotoColorSetting1(0);
            else
                settings.SetPhotoColorSetting4(0);
        }
        // Only -1 and -2 count as failures. Any other non-zero result is passed over silently and
        // leaves the colour setting alone.
        failed = failed || result == -1 || result == -2;
    }
    if (failed)
        ShowError(this, kRestoreFailedError);
}

void CPhotoEditPage::DeletePhoto()
{
    // Nothing is asked for an empty slot, and only the answer 0 removes the photo.
    if (SlotHasPhoto() && ShowMessage(this, kDeleteQuestion) == 0)
        m_document->RemovePhoto(m_slot);
}

LRESULT CPhotoEditPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    case WM_BUTTON_LATCHED:
        OnButtonLatched(static_cast<int>(wParam));
        return 0;
    case WM_PAGE_COMMAND:
        OnPageCommand(wParam);
        return 0;
    default:
        return CStep2SubPage::WindowProc(message, wParam, lParam);
    }
}
