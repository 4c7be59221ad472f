/*
 * Runs the page that edits the card's title, shows today's date, prints the card and asks the
 * editor to save it. The title lives in the application settings: CreateControls copies it into
 * the memo, and StoreMemo writes it back before a save request and when the page is destroyed.
 * Printing runs as a job in the wait dialog, with one job function for each state of m_cropMarks.
 * Saving is left to the owner, which receives a posted notification.
 */
#include "screens/editor/Step4SavePrintPage.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QWidget>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/WaitDialog.h"
#include "document/CardDocument.h"
#include "imaging/printer/GvPrinter.h"
#include "platform/dialogs/Text.h"
#include "platform/system/Clock.h"
#include "platform/window/DCs.h"
#include "print/PrintLayoutDialog.h"
#include "screens/parts/ScreenParts.h"
#include "screens/step2/TextInputDialog.h"

namespace {

using namespace step4_layout;

constexpr int kQuestionPrint = 3;
constexpr int kErrorPrinter = 16;  // "The printer cannot be used."

// A multi-line memo without wrapping that holds at most kMemoLimit
// characters of the texts' code page whatever way they arrive (typing,
// pasting, dropping): a character the code page cannot hold is left out (with
// the notice the first time), and an edit that would pass the limit is taken back.
class CMemoEdit : public QPlainTextEdit {
public:
    explicit CMemoEdit(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setTabChangesFocus(true);
        QFont font(QStringLiteral("IPAPGothic"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(12);
        setFont(font);
        // Checking after each text change, rather than on key presses, is what catches pasted and
        // dropped text as well.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { Limit(); });
    }

private:
    // Takes the memo back to a permitted text after a change. m_accepted is the last text that
    // passed, so it must be updated on both ways out.
    void Limit()
    {
        const QString text = toPlainText();
        bool refused = false;
        const QString kept = KeepAnsiCharacters(text, &refused);
        if (kept == text && text.size() <= kMemoLimit) {
            m_accepted = text;
            return;
        }
        // The limit is applied to what is left after the refused characters are gone. With 250
        // characters accepted, a paste of 10 good ones makes 260 and brings the 250 back; if 6 of
        // the 10 are refused, the remaining 254 are kept.
        const QString now = kept.size() <= kMemoLimit ? kept : m_accepted;
        // The cursor moves back by the number of characters lost: at 260 in a text cut to 250 it
        // goes to 250. The bounds keep it inside the new text.
        const int position = std::min<int>(textCursor().position() - (text.size() - now.size()), now.size());
        {
            // setPlainText would emit textChanged and enter Limit again, so the signals stay
            // blocked until the cursor is set too.
            const QSignalBlocker quiet(this);
            setPlainText(now);
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::max(0, position));
            setTextCursor(cursor);
        }
        m_accepted = now;
        if (refused)
            NoticeRefusedCharacters();
    }

    QString m_accepted;
};

// Card titles keep Windows line ends; the memo shows plain line breaks.
QString TitleToMemo(const char* title)
{
    // A null title counts as empty. The pairs are replaced before the single returns; the other
    // way round each pair would become two line breaks.
    QString text = DecodeAnsiText(title ? title : "");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.left(kMemoLimit);
}

// Expects plain line breaks, as the memo gives them; a text that already had Windows line ends
// would get a second return.
std::string MemoToTitle(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return EncodeAnsiText(text);
}

// Returns 1 when the card was printed and 0 when it was not or there is no document; Print
// compares the dialog's result with that 1. The measures are stored as text and converted here.
int PrintCardWith(CWnd* dialog, void* data, BYTE cropMarks)
{
    auto* document = static_cast<CCardDocument*>(data);
    if (!document)
        return 0;
    const CCardSettings& s = theApp().settings;
    return document->PrintCard(theApp().printer.get(), StringToDouble(s.GetLeftMargin()), StringToDouble(s.GetTopMargin()),
                               StringToDouble(s.GetCardWidth()), StringToDouble(s.GetCardHeight()),
                               StringToDouble(s.GetGapLeftMargin()), StringToDouble(s.GetGapTopMargin()),
                               s.GetPrintScale(), cropMarks, dialog)
        ? 1
        : 0;
}

}  // namespace

// A job receives only the dialog and one data pointer, so the choice of crop marks is made by
// picking the function.
int PrintCardWithMarksJob(CWnd* dialog, void* document)
{
    return PrintCardWith(dialog, document, 1);
}

int PrintCardJob(CWnd* dialog, void* document)
{
    return PrintCardWith(dialog, document, 0);
}

// Leaving the page destroys it, so text typed since the last store would be lost without this
// call.
CSavePrintPage::~CSavePrintPage()
{
    StoreMemo();
}

bool CSavePrintPage::Create(CWnd* editor, CCardDocument* document)
{
    m_document = document;
    return CreateFromFileRect(editor, DataPaths().GetScreenPicturePath(kPicture), kPageAt, kFace);
}

void CSavePrintPage::CreateControls()
{
    CDibImage picture;
    picture.Load(DataPaths().GetScreenPicturePath(kPicture));
    const PackedDib* dib = picture.GetPackedDib();
    CreateButtons(this, kButtons, m_buttons, picture);
    CutDigits(m_digits, picture, kDigits);
    m_cropMarksOn.Allocate(kCropMarksOn.right - kCropMarksOn.left, kCropMarksOn.bottom - kCropMarksOn.top, 24);
    m_cropMarksOn.CopyFromRect(dib, kCropMarksOn);
    m_cropMarksOff.Allocate(kCropMarksOff.right - kCropMarksOff.left, kCropMarksOff.bottom - kCropMarksOff.top, 24);
    m_cropMarksOff.CopyFromRect(dib, kCropMarksOff);
    // The choice is not stored anywhere: each new page starts without crop marks.
    m_cropMarks = 0;

    m_memo = new CMemoEdit(GetSafeWidget());
    m_memo->setObjectName(QStringLiteral("memo%1").arg(kMemoId));
    m_memo->setGeometry(kMemo.left, kMemo.top, kMemo.right - kMemo.left, kMemo.bottom - kMemo.top);
    m_memoBuffer = theApp().settings.GetCardTitle();
    m_memoShown = TitleToMemo(m_memoBuffer.c_str());
    m_memo->setPlainText(m_memoShown);
    m_memo->show();

    // The date is read once, so a page left open past midnight goes on showing the day it was
    // built.
    const SYSTEMTIME now = GetLocalTimeNow();
    m_year = now.wYear;
    m_month = now.wMonth;
    m_day = now.wDay;
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitle));
}

void CSavePrintPage::StoreMemo()
{
    if (!m_memo)
        return;
    const QString text = m_memo->toPlainText();
    // Compared with the text first shown, so merely opening the page does not write the title back
    // with changed line ends or cut to the limit.
    if (text == m_memoShown)
        return;
    m_memoBuffer = MemoToTitle(text);
    theApp().settings.SetCardTitle(m_memoBuffer.c_str());
    m_memoShown = text;
}

void CSavePrintPage::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    // Takes the last digit of the value: for 2024 the four divisions give 2, 20, 202 and 2024,
    // drawn as 2, 0, 2, 4. The second remainder keeps the index within 0 to 9 even for a negative
    // value.
    auto digit = [&](int value, int x) { m_digits[static_cast<size_t>(((value % 10) + 10) % 10)].Draw(&dc, x, kDateY); };
    static constexpr int kPowers[4] = { 1000, 100, 10, 1 };
    for (int i = 0; i < 4; ++i)
        digit(m_year / kPowers[i], kYearX[static_cast<size_t>(i)]);
    // The separator follows the ten digits in the array, at index 10.
    m_digits[10].Draw(&dc, kFirstSeparatorX, kDateY);
    DrawTwoDigits(&dc, m_digits, m_month, kMonthX.data(), kDateY);
    m_digits[10].Draw(&dc, kSecondSeparatorX, kDateY);
    DrawTwoDigits(&dc, m_digits, m_day, kDayX.data(), kDateY);
    (m_cropMarks ? m_cropMarksOn : m_cropMarksOff).DrawAt(&dc, kCropMarksAt);
}

// Draws straight to the window, so a click on the button changes the marks without repainting the
// whole page.
void CSavePrintPage::RedrawCropMarks()
{
    CClientDC dc(this);
    (m_cropMarks ? m_cropMarksOn : m_cropMarksOff).DrawAt(&dc, kCropMarksAt);
}

void CSavePrintPage::Print()
{
    if (ShowMessage(nullptr, kQuestionPrint) == 1)
        return;
    // The document travels as the job's data pointer; a null one comes back as 0 and ends in the
    // printer error.
    CWaitDialog wait(this, m_cropMarks ? PrintCardWithMarksJob : PrintCardJob, m_document);
    if (wait.DoModal() != 1)
        ShowError(nullptr, kErrorPrinter);  // the user would otherwise wait at the printer for nothing
}

void CSavePrintPage::OnButtonClicked(int id)
{
    switch (id) {
    case kSaveId:
        // The memo goes into the settings before the request is posted, so whoever handles the
        // request finds the current title there.
        StoreMemo();
        PostToOwner(WM_CHILD_NOTIFY, NOTIFY_SAVE_REQUEST, 0);
        break;
    // The flags hide the print-to-file box and disable the choice of pages and of a selection.
    case kPrinterId: theApp().printer->ShowPrintDialog(PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION); break;
    case kPrintId: Print(); break;
    case kLayoutId: {
        CPrintLayoutDialog layout(this);
        layout.DoModal();
        break;
    }
    case kCropMarksId:
        m_cropMarks = m_cropMarks ? 0 : 1;
        RedrawCropMarks();
        break;
    default: break;
    }
}

LRESULT CSavePrintPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CStepPage::WindowProc(message, wParam, lParam);
    }
}
