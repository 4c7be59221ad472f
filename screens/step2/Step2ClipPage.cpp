/*
 * Lets the user choose one of three clip rows on the card and fill, empty or restore it. The
 * current row is kept in m_row, which changes either when a radio latches or when a page command
 * names a row. The choose and remove buttons work on m_row rather than on the document's
 * selection, because the selection can be none while an empty row is current.
 */
#include "screens/step2/Step2ClipPage.h"

#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/step2/ClipPicker.h"
#include "screens/step2/Step2ClipLayout.h"

namespace {

using namespace step2_clip_layout;

constexpr int kRemoveClipQuestion = 15;
constexpr int kRestoreQuestion = 21;

int RowOfButton(int id)
{
    return kFirstClipRow + (id - kFirstRowId);
}

int ButtonOfRow(int row)
{
    return kFirstRowId + (row - kFirstClipRow);
}

}  // namespace

CClipArtPage::~CClipArtPage() = default;

bool CClipArtPage::Create(CWnd* owner, CCardDocument* document)
{
    return CreateFromPicture(owner, document, kPicture);
}

CPictureButton* CClipArtPage::FindButton(int id)
{
    CPictureButton* button = m_rowButtons.Find(id);
    return button ? button : m_plainButtons.Find(id);
}

void CClipArtPage::CreateControls()
{
    m_rowButtons.Create(this, kRowButtons, m_strips, 0);
    m_plainButtons.Create(this, kPlainButtons, m_strips, 0);
    m_rowButtons.CheckOnly(kFirstRowId);
    m_row = kFirstClipRow;
    m_document->Select(m_row);
    // Only the pointer travels in the message; it stays valid because kTitlePicture is a
    // compile-time constant with static storage.
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitlePicture));
}

bool CClipArtPage::RowHoldsClip(int row) const
{
    switch (row) {
    case 7: return m_document->HasClip1();
    case 8: return m_document->HasClip2();
    case 9: return m_document->HasClip3();
    default: return false;
    }
}

void CClipArtPage::OnButtonLatched(int id)
{
    if (!m_rowButtons.Holds(id))
        return;
    m_row = RowOfButton(id);
    // An empty row is not selected on the card, yet m_row still moves to it, so that choose can
    // fill it.
    m_document->Select(RowHoldsClip(m_row) ? m_row : CARD_ROW_NONE);
    m_rowButtons.UncheckAllBut(id);
}

void CClipArtPage::OnPageCommand(int row)
{
    if (row >= kFirstClipRow && row < kFirstClipRow + kClipRowCount) {
        m_document->Select(row);
        m_row = row;
        m_rowButtons.CheckOnly(ButtonOfRow(row));
        return;
    }
    // A row outside 7 to 9 changes neither m_row nor the selection; only the radios of the other
    // rows are cleared.
    m_rowButtons.UncheckAllBut(ButtonOfRow(m_row));
}

void CClipArtPage::ChooseClip()
{
    CClipPickerDialog picker(this);
    if (picker.DoModal() != IDOK)
        return;
    // With no clip chosen (an empty list) the card keeps what it has.
    const std::string name = picker.GetChosenClipName();
    if (!name.empty())
        m_document->SetClip(m_row, DataPaths().GetUserClipFile(name).c_str());
}

void CClipArtPage::DeleteClip()
{
    // The question is asked only if the row holds a clip. The answer 0 means go ahead, here and in
    // RestoreClips.
    if (RowHoldsClip(m_row) && ShowMessage(this, kRemoveClipQuestion) == 0)
        m_document->RemoveClip(m_row);
}

void CClipArtPage::RestoreClips()
{
    if (ShowMessage(this, kRestoreQuestion) != 0)
        return;
    for (int row = kFirstClipRow; row < kFirstClipRow + kClipRowCount; ++row)
        m_document->RestoreClip(row);
    // The first filled row becomes current: with row 7 empty and 8 and 9 filled, that is 8. If all
    // are empty, the selection is cleared but m_row and the radios stay as they were.
    for (int row = kFirstClipRow; row < kFirstClipRow + kClipRowCount; ++row) {
        if (RowHoldsClip(row)) {
            m_row = row;
            m_document->Select(row);
            m_rowButtons.CheckOnly(ButtonOfRow(row));
            return;
        }
    }
    m_document->Select(CARD_ROW_NONE);
}

void CClipArtPage::OnButtonClicked(int id)
{
    switch (id) {
    case kChooseId: ChooseClip(); break;
    case kRemoveId: DeleteClip(); break;
    case kRestoreId: RestoreClips(); break;
    default: break;
    }
}

LRESULT CClipArtPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_PAGE_COMMAND: OnPageCommand(static_cast<int>(wParam)); return 0;
    default: return CStep2SubPage::WindowProc(message, wParam, lParam);
    }
}

// Registers a maker, not a page: each call of it gives a new object, which still needs Create
// before it has controls.
void RegisterClipArtPage()
{
    SetStep2SubPageFactory(step2_layout::kClipArtPage, [] { return std::make_unique<CClipArtPage>(); });
}
