#include "screens/materials/PhraseDialog.h"

#include <QLineEdit>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/codepage/CodePage.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/materials/ClipListLayout.h"

namespace {

using namespace phrase_dialog_layout;

constexpr UINT MB_ICONSTOP = MB_ICONHAND;

}  // namespace

CPhraseDialog::CPhraseDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CPhraseDialog::~CPhraseDialog() = default;

void CPhraseDialog::SetText(const char* text)
{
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
    m_edit->setValidator(new CAnsiTextValidator(m_edit));
    m_edit->setText(KeepAnsiCharacters(DecodeForEdit(m_text)).remove(QChar('\n')));
    m_edit->selectAll();
    m_edit->show();
    m_edit->setFocus();
}

void CPhraseDialog::ReadText()
{
    if (!m_edit)
        return;
    const QString text = m_edit->text();
    const std::string bytes = EncodeAnsiText(text, kAnsiCodePage);
    // The length check stops texts of more than 1023 characters; a phrase
    // entry holds 255 bytes, so a longer text is refused the same way rather
    // than cut.
    if (text.size() > kMaxCharacters || bytes.size() > kMaxPhraseBytes) {
        MessageBoxA(this, EncodeAnsiText(QStringLiteral("文字数が多すぎます"), kAnsiCodePage), theApp().MainFrameTitle(),
                    MB_OK | MB_ICONSTOP);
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
