#include "app/MessageDialogs.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <memory>

#include "app/CardPaths.h"
#include "app/CardSettings.h"
#include "app/Messages.h"
#include "app/layouts/FrameworkArt.h"
#include "app/layouts/NoticeArt.h"
#include "platform/window/DCs.h"

namespace {

// Not owned: the pointer is set only while the box's DoModal runs, and is null when no question is
// open.
CMessageDialog* g_question = nullptr;
CErrorDialog* g_error = nullptr;

// Keeps the table lookups in range: a negative or too large number becomes question 0.
int ValidQuestion(int number)
{
    return number >= 0 && number < message_layout::kQuestionCount ? number : 0;
}

int ValidError(int number)
{
    return number >= 0 && number < message_layout::kErrorCount ? number : 0;
}

std::string ErrorPicturePath(int number)
{
    const char* name = message_layout::kErrors[static_cast<size_t>(number)];
    return number == message_layout::kInsertCdError ? DataPaths().GetMinimumPicturePath(name)
                                                    : DataPaths().GetMessagePicturePath(name);
}

}  // namespace

// The number is checked twice because the base class is initialised before m_number, which cannot
// be read yet in the base's arguments.
CMessageDialog::CMessageDialog(CWnd* owner, int number)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner,
                    DataPaths().GetMessagePicturePath(message_layout::kQuestions[static_cast<size_t>(ValidQuestion(number))].picture),
                    message_layout::kFace, false)
    , m_number(ValidQuestion(number))
{
}

CPictureButton* CMessageDialog::FindButton(int id)
{
    const int k = id - message_layout::kFirstButtonId;
    // There is a slot for each of eight ids, but only those in the layout have a window: id 5122
    // gives k = 2, and null unless the layout created that button.
    if (k < 0 || k >= static_cast<int>(m_buttons.size()) || !m_buttons[static_cast<size_t>(k)].IsWindow())
        return nullptr;
    return &m_buttons[static_cast<size_t>(k)];
}

void CMessageDialog::CreateControls()
{
    using namespace message_layout;
    CDibImage picture;
    LoadPictureOrStandIn(picture, [this] { return framework_art::QuestionPicture(m_number); });
    const ButtonLayout& layout = kLayouts[static_cast<size_t>(kQuestions[static_cast<size_t>(m_number)].layout)];
    for (int k = 0; k < layout.count; ++k) {
        const LayoutButton& b = layout.buttons[static_cast<size_t>(k)];
        // k is the place in the layout and picks the strip; index comes from the id and picks the
        // slot. A layout whose first button has id 5123 uses strip 0 and slot 3. Ids must stay
        // within 5120 to 5127, the eight slots.
        const int index = b.id - kFirstButtonId;
        m_buttons[static_cast<size_t>(index)].CreateFromStrip(this, b.id, BTN_FLAG_STANDARD, POINT { b.x, kButtonY },
                                                              picture.GetPackedDib(), QuestionStrip(k), index);
    }
}

LRESULT CMessageDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_BUTTON_CLICKED) {
        EndDialog(static_cast<int>(lParam));
        return 0;
    }
    return CScreenDialog::WindowProc(message, wParam, lParam);
}

CErrorDialog::CErrorDialog(CWnd* owner, int number)
    : CScreenDialog(IDD_SCREEN_NOCAPTION, owner, ErrorPicturePath(ValidError(number)), message_layout::kFace, true)
    , m_number(ValidError(number))
{
}

CErrorDialog::CErrorDialog(CWnd* owner)
    : CErrorDialog(owner, message_layout::kInsertCdError)
{
}

// The unnamed bool only tells this overload from the public one. The notice indexes the picture
// table unchecked, so Notice() brings it into range first.
CErrorDialog::CErrorDialog(CWnd* owner, int notice, bool)
    : CScreenDialog(IDD_SCREEN_NOCAPTION, owner,
                    DataPaths().GetMessagePicturePath(notice_layout::kPictures[static_cast<size_t>(notice)]),
                    message_layout::kFace, true)
    , m_number(0)
    , m_notice(notice)
{
}

std::unique_ptr<CErrorDialog> CErrorDialog::Notice(CWnd* owner, int notice)
{
    if (notice < 0 || notice >= notice_layout::NoticeCount)
        notice = notice_layout::RefusedCharacter;
    return std::unique_ptr<CErrorDialog>(new CErrorDialog(owner, notice, true));
}

void CErrorDialog::CreateControls()
{
    using namespace message_layout;
    CDibImage picture;
    LoadPictureOrStandIn(picture, [this] {
        return m_notice >= 0 ? notice_layout::NoticePicture(static_cast<notice_layout::Notice>(m_notice))
                             : framework_art::ErrorPicture(m_number);
    });
    m_button.CreateFromStrip(this, kErrorButtonId, BTN_FLAG_STANDARD, kErrorButtonAt, picture.GetPackedDib(),
                             kErrorStrip, 0);
}

void CErrorDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    QPainter* painter = dc.GetPainter();
    if (m_detail.empty() || !painter || !message_layout::ErrorHasDetail(m_number))
        return;
    const QRect field = picture_art::ToQRect(message_layout::kErrorDetail).adjusted(6, 4, -6, -4);
    QFont font = painter->font();
    font.setPixelSize(13);
    painter->setFont(font);
    painter->setPen(QColor(0x14, 0x1C, 0x28));
    // A long folder keeps its two ends, where the names that tell it apart stand.
    const QString text = QFontMetrics(font).elidedText(QFile::decodeName(m_detail.c_str()), Qt::ElideMiddle,
                                                       field.width() * 2 - 8);
    // The text may be as wide as two lines less 8 pixels: a field 300 wide allows 592.
    // TextWrapAnywhere lets a path without spaces break onto the second line.
    painter->drawText(field, Qt::AlignCenter | Qt::TextWrapAnywhere, text);
}

LRESULT CErrorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_BUTTON_CLICKED) {
        EndDialog(0);
        return 0;
    }
    if (message == WM_PAINT) {
        OnPaint();
        return 0;
    }
    return CScreenDialog::WindowProc(message, wParam, lParam);
}

int ShowMessage(CWnd* owner, int question)
{
    // The dialog's constructor would turn a bad number into question 0, so it is stopped here and
    // answered without a box.
    if (question < 0 || question >= message_layout::kQuestionCount)
        return 1;
    auto dialog = std::make_unique<CMessageDialog>(owner, question);
    // A question opened from within another one's loop replaces the record; restoring the outer
    // pointer keeps CurrentQuestion right once the inner one closes.
    CMessageDialog* outer = g_question;
    g_question = dialog.get();
    const int result = dialog->DoModal();
    g_question = outer;
    // A box ended without a press (the program is ending) counts as the "no"
    // answer: nothing is saved or started on the way out.
    return result < 0 ? 1 : result;
}

namespace {
// Takes ownership, so the box is deleted only after g_error points back to the outer one.
void RunError(std::unique_ptr<CErrorDialog> dialog)
{
    CErrorDialog* outer = g_error;
    g_error = dialog.get();
    dialog->DoModal();
    g_error = outer;
}
}  // namespace

void ShowError(CWnd* owner, int error)
{
    RunError(std::make_unique<CErrorDialog>(owner, ValidError(error)));
}

void ShowError(CWnd* owner, int error, const std::string& detail)
{
    auto dialog = std::make_unique<CErrorDialog>(owner, ValidError(error));
    // Set before the modal loop starts, as OnPaint reads it.
    dialog->SetDetail(detail);
    RunError(std::move(dialog));
}

void TellSaveFolderOnce(CCardSettings& settings, CWnd* owner)
{
    const CCardSettings::SaveFolderFallback why = settings.GetSaveFolderFallback();
    if (!settings.TakeSaveFolderNotice())
        return;
    // A reason other than Missing is reported as read-only.
    ShowError(owner,
              why == CCardSettings::SaveFolderFallback::Missing ? message_layout::kErrorSaveFolderMissing
                                                                : message_layout::kErrorSaveFolderReadOnly,
              settings.GetSavePath());
}

void ShowInsertCdError(CWnd* owner)
{
    RunError(std::make_unique<CErrorDialog>(owner));
}

void ShowNotice(CWnd* owner, int notice)
{
    RunError(CErrorDialog::Notice(owner, notice));
}

namespace {
bool g_refusedCharacterNoticeShown = false;
}  // namespace

void NoticeRefusedCharacters()
{
    if (g_refusedCharacterNoticeShown)
        return;
    // Set before the box opens: its modal loop still delivers messages, and a further refusal
    // there must not open a second notice.
    g_refusedCharacterNoticeShown = true;
    ShowNotice(nullptr, notice_layout::RefusedCharacter);
}

void ResetRefusedCharacterNoticeForTesting()
{
    g_refusedCharacterNoticeShown = false;
}

CMessageDialog* CurrentQuestion()
{
    return g_question;
}

CErrorDialog* CurrentError()
{
    // Notices are recorded here too; GetNotice tells them from errors.
    return g_error;
}
