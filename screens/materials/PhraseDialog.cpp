/*
 * Shows one phrase in a line field and hands the edited result back as code-page bytes. The caller
 * sets the text, runs the dialog modally and then reads the same string, which is the only state
 * passed between them. Creating the controls decodes those bytes into the field once, so text set
 * later would not appear. OK encodes the field back into the string, while Cancel leaves it
 * untouched.
 */
#include "screens/materials/PhraseDialog.h"

#include <QLineEdit>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/layouts/NoticeArt.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/codepage/CodePage.h"
#include "platform/dialogs/Text.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/materials/ClipListLayout.h"

namespace {

using namespace phrase_dialog_layout;

}  // namespace

CPhraseDialog::CPhraseDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CPhraseDialog::~CPhraseDialog() = default;

void CPhraseDialog::SetText(const char* text)
{
    // A null pointer counts as an empty phrase, because std::string cannot be built from null.
    m_text = text ? text : "";
}

void CPhraseDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    m_buttons.Create(this, kButtons, picture.GetPackedDib(), 0);

    m_edit = new QLineEdit(GetSafeWidget());
    m_edit->setObjectName(QStringLiteral("phrase"));
    m_edit->setFrame(false);
    m_edit->setGeometry(kEdit.left, kEdit.top, kEdit.right - kEdit.left, kEdit.bottom - kEdit.top);
    m_edit->setValidator(new CAnsiTextValidator(m_edit, kMaxPhraseBytes));
    // Line breaks are taken out because the field has a single line.
    m_edit->setText(KeepAnsiCharacters(DecodeForEdit(m_text)).remove(QChar('\n')));
    m_edit->selectAll();
    m_edit->show();
    FocusWhenShown(m_edit);
}

// The string is replaced only after both limits pass, so a refused text leaves the earlier bytes
// for GetText.
void CPhraseDialog::ReadText()
{
    if (!m_edit)
        return;
    const QString text = m_edit->text();
    // The byte limit applies to the encoded form: 255 bytes pass, 256 do not.
    const std::string bytes = EncodeAnsiText(text, kAnsiCodePage);
    // The field takes no more than a phrase entry holds (255 bytes); a longer
    // text can only come from outside the typing, and is refused with the
    // notice rather than cut.
    if (text.size() > kMaxCharacters || bytes.size() > kMaxPhraseBytes) {
        ShowNotice(this, notice_layout::PhraseTooLong);
        return;
    }
    m_text = bytes;
}

void CPhraseDialog::OnButtonClicked(int id)
{
    if (id == kOkId) {
        ReadText();
        EndDialog(IDOK);
    } else if (id == kCancelId) {
        EndDialog(IDCANCEL);
    }
}

LRESULT CPhraseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
