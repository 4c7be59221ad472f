/*
 * Runs the page on which a picture is fetched and put into one of the card's two photo places.
 * Pictures from a file, an acquisition dialog or the stored images pass through m_inbox, and
 * PutOnCard moves them from there to the document. m_slot says which place is filled or emptied;
 * SelectSlot keeps it, the two radios and the document's selection in step. The delete button
 * follows the photo in that place, so UpdateDeleteButton runs after each action that may change
 * it. The page does not own the document, it only keeps a pointer to it.
 */
#include "screens/editor/Step1PhotoPage.h"

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/menu/MainMenuScreen.h"
#include "screens/parts/ScreenParts.h"
#include "screens/editor/Step3FramePage.h"
#include "screens/editor/Step4SavePrintPage.h"
#include "screens/library/StoredImageLibrary.h"

namespace {

using namespace step1_layout;

constexpr int kQuestionDeletePhoto = 13;

}  // namespace

void RegisterPhotoFrameAndSavePages()
{
    // Page indexes count from 0, so index 2 is step 3; index 1 is not set here. Each call of a
    // factory builds a new page.
    SetStepPageFactory(0, [] { return std::make_unique<CPhotoStepPage>(); });
    SetStepPageFactory(2, [] { return std::make_unique<CFrameStepPage>(); });
    SetStepPageFactory(3, [] { return std::make_unique<CSavePrintPage>(); });
    CMainMenuScreen::SetDialogRunner(CMainMenuScreen::MenuDialog::ImageLibrary, [](CWnd* owner) {
        CImageLibraryDialog library(owner, IMAGE_LIBRARY_MANAGE);
        library.DoModal();
    });
}

CPhotoStepPage::~CPhotoStepPage() = default;

bool CPhotoStepPage::Create(CWnd* editor, CCardDocument* document)
{
    m_document = document;
    return CreateFromFileRect(editor, DataPaths().GetScreenPicturePath(kPicture), kPageAt, kFace);
}

CPictureButton* CPhotoStepPage::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CPhotoStepPage::CreateControls()
{
    CDibImage picture;
    picture.Load(DataPaths().GetScreenPicturePath(kPicture));
    m_source = CreateSourceButtons(this, kButtons, m_buttons, picture.GetPackedDib(), kCameraId, kAcquireId);

    const bool first = m_document && m_document->HasPhoto1();
    const bool second = m_document && m_document->HasPhoto2();
    // Photo 2 is opened only when it is the card's sole photo; with none, with both or without a
    // document the page opens on photo 1.
    SelectSlot(!first && second ? CARD_ROW_PHOTO2 : CARD_ROW_PHOTO1);
    UpdateDeleteButton();
    PostTitle();
}

void CPhotoStepPage::PostTitle()
{
    // The message is posted and read later, so it carries the address of a constant string, which
    // outlives this call.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitle));
}

// Sets both radios itself, because a place can also be chosen without a click, as CreateControls
// does when the page opens.
void CPhotoStepPage::SelectSlot(int slot)
{
    m_slot = slot;
    if (CPictureButton* one = GetButton(kSlot1Id))
        slot == CARD_ROW_PHOTO1 ? one->Check() : one->Uncheck();
    if (CPictureButton* four = GetButton(kSlot4Id))
        slot == CARD_ROW_PHOTO2 ? four->Check() : four->Uncheck();
    if (m_document)
        m_document->Select(slot);
}

void CPhotoStepPage::UpdateDeleteButton()
{
    CPictureButton* remove = GetButton(kDeleteId);
    if (!remove)
        return;
    const bool hasPhoto = m_document && (m_slot == CARD_ROW_PHOTO1 ? m_document->HasPhoto1() : m_document->HasPhoto2());
    // Drawn disabled means deaf too: a click would ask to delete a photo that is not there.
    if (hasPhoto)
        remove->ShowEnabled(), remove->AcceptInput();
    else
        remove->ShowDisabled(), remove->IgnoreInput();
}

void CPhotoStepPage::PutOnCard()
{
    // A picture that fails the size check stays in the inbox, and the card keeps the photo it had.
    if (!m_document || !CheckPictureSize(m_inbox.Picture()))
        return;
    m_document->SetPhoto(m_slot, m_inbox.Release());
    UpdateDeleteButton();
    // A new photo starts with the colour setting of its place at 0: setting 1 goes with photo 1,
    // setting 4 with photo 2.
    if (m_slot == CARD_ROW_PHOTO1)
        theApp().settings.SetPhotoColorSetting1(0);
    else
        theApp().settings.SetPhotoColorSetting4(0);
}

void CPhotoStepPage::FromFile()
{
    CImageSourceDialog source(this, IMAGE_SOURCE_FILE_AT_ONCE);
    if (source.DoModal() != IDOK)
        return;
    // The dialog checked the size already; the inbox only carries it over.
    m_inbox.TakeOver(source.GetPicture());
    PutOnCard();
}

void CPhotoStepPage::Acquire()
{
    // Emptied first, so that the picture checked below was delivered during this run and is not
    // left over from an earlier one.
    m_inbox.Free();
    if (RunAcquisitionDialog(m_source, this) == IDOK && CheckAcquiredPicture(m_inbox))
        PutOnCard();
    // Posted whatever the outcome, since OnChildNotify may have passed on another title while the
    // dialog was open.
    PostTitle();
}

void CPhotoStepPage::DeletePhoto()
{
    // Only the answer 0 deletes; any other answer leaves the photo on the card.
    if (m_document && ShowMessage(nullptr, kQuestionDeletePhoto) == 0)
        m_document->RemovePhoto(m_slot);
    UpdateDeleteButton();
}

void CPhotoStepPage::OnButtonClicked(int id)
{
    switch (id) {
    case kFileId: FromFile(); break;
    case kAcquireId: Acquire(); break;
    case kLibraryId: {
        CImageLibraryDialog library(this, IMAGE_LIBRARY_CHOOSE);
        library.DoModal();
        break;
    }
    case kDeleteId: DeletePhoto(); break;
    default: break;
    }
    UpdateDeleteButton();
}

void CPhotoStepPage::OnButtonLatched(int id)
{
    if (id == kSlot1Id) {
        SelectSlot(CARD_ROW_PHOTO1);
    } else if (id == kSlot4Id) {
        SelectSlot(CARD_ROW_PHOTO2);
    } else if (const int source = LatchSourceRadio(m_buttons, kCameraId, id); source >= 0) {
        m_source = source;
    }
    UpdateDeleteButton();
}

void CPhotoStepPage::OnChildNotify(WPARAM code, LPARAM lParam)
{
    switch (code) {
    case NOTIFY_STEP_TITLE:
        PostToOwner(WM_CHILD_NOTIFY, code, lParam);
        break;
    // lParam is the address of a packed picture, which goes to the place chosen at this moment,
    // after the same size check as the others.
    case NOTIFY_STORED_PICTURE:
        m_inbox.TakeOver(reinterpret_cast<PackedDib*>(lParam));
        PutOnCard();
        break;
    default:
        m_inbox.Receive(code, lParam);
        break;
    }
}

void CPhotoStepPage::OnPageCommand(WPARAM code, LPARAM)
{
    // The editor says whether the card holds photos at all; the button follows
    // the photo of the slot chosen here, which is what it would delete.
    if (code == PAGE_CMD_PHOTO_STATE)
        UpdateDeleteButton();
}

LRESULT CPhotoStepPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_CHILD_NOTIFY: OnChildNotify(wParam, lParam); return 0;
    case WM_PAGE_COMMAND: OnPageCommand(wParam, lParam); return 0;
    default: return CStepPage::WindowProc(message, wParam, lParam);
    }
}
