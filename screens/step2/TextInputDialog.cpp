/*
 * Lets the user edit one text that enters and leaves as code-page bytes and is a QString in
 * between. SetText has to come before the controls are made, because CreateControls decodes m_text
 * into the field and fills the phrase list from the settings. Typed, composed and pasted text goes
 * through Admit, which filters and cuts it; InsertPhrase takes the same two steps for a phrase.
 * The buttons and a double click in the list come back to WindowProc as messages, and OK encodes
 * the field into m_text before the dialog ends.
 */
#include "screens/step2/TextInputDialog.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTextCursor>
#include <QTimer>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/codepage/CodePage.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "screens/step2/TextInputLayout.h"

namespace {

using namespace text_input_layout;

bool AnsiHolds(const QString& text)
{
    return CodePageHolds(kAnsiCodePage, text.toStdString());
}

QString UnifyLineBreaks(QString text)
{
    // The pair goes first: were the single "\r" replaced before it, "a\r\nb" would become "a\n\nb"
    // with an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    text.replace(QChar::LineSeparator, QChar('\n'));
    return text;
}

}  // namespace

QString KeepAnsiCharacters(const QString& input, bool* refused)
{
    const QString text = UnifyLineBreaks(input);
    QString kept;
    // When the whole text fits, this one test spares the test of each character below.
    const bool wholeFits = AnsiHolds(text);
    if (refused)
        *refused = false;
    // Goes by code points, so a surrogate pair is tested and kept as one character.
    for (char32_t c : text.toUcs4()) {
        // Control characters are dropped without setting `refused`: "a\tb" gives "ab" and no
        // notice.
        if (c < 0x20 && c != '\n')
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        if (wholeFits || AnsiHolds(one))
            kept += one;
        else if (refused)
            *refused = true;
    }
    return kept;
}

QString DecodeForEdit(const std::string& bytes)
{
    return UnifyLineBreaks(DecodeAnsiText(bytes, kAnsiCodePage));
}

QValidator::State CAnsiTextValidator::validate(QString& input, int&) const
{
    bool refused = false;
    // A difference of any kind makes the input invalid, a control character too, but only a
    // character outside the code page brings the notice.
    if (KeepAnsiCharacters(input, &refused) != input) {
        if (refused)
            NoticeRefusedCharacters();
        return Invalid;
    }
    // The limit counts encoded bytes, not characters: one that takes two bytes counts twice.
    if (m_maxBytes > 0 && EncodeAnsiText(input, kAnsiCodePage).size() > m_maxBytes)
        return Invalid;
    return Acceptable;
}

void FocusWhenShown(QWidget* field)
{
    // The dialog is still hidden while its controls are made, and a hidden
    // window's child takes no focus: give it once the dialog shows.
    QTimer::singleShot(0, field, [field] {
        // The field is the timer's context object, so this call is dropped if the field is
        // destroyed first.
        field->window()->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
    });
}

// ---- the text field ----

CAnsiTextEdit::CAnsiTextEdit(QWidget* parent, int limit)
    : QPlainTextEdit(parent)
    , m_limit(limit)
{
    // Tab moves to the next control; as a character the filter would drop it.
    setTabChangesFocus(true);
}

void CAnsiTextEdit::LoadText(const QString& text)
{
    // Loaded without an undo step: undo as the first action must not empty the field.
    setPlainText(KeepAnsiCharacters(text));
}

QString CAnsiTextEdit::Admit(const QString& text) const
{
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // The selection will be replaced, so its length counts as free: limit 200, 195 characters, 10
    // of them selected, gives 200 - 185 = 15. The lower bound matters because left() returns the
    // whole string for a negative count.
    const int room = std::max(0, m_limit - (Length() - selected));
    bool refused = false;
    const QString kept = KeepAnsiCharacters(text, &refused);
    if (refused)
        NoticeRefusedCharacters();
    return kept.left(room);
}

void CAnsiTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Both Enter keys become "\n", so a line break is filtered and counted against the limit like
    // any character.
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = lineBreak ? QStringLiteral("\n") : event->text();
    // Keys that bring characters go through the filter; control keys
    // (editing, moving, shortcuts) go to the field as they are.
    bool printable = !text.isEmpty();
    for (char32_t c : text.toUcs4())
        printable = printable && ((c >= 0x20 && c != 0x7F) || c == '\n');
    // Paste stays with the base class, which hands the clipboard to insertFromMimeData, where
    // Admit runs.
    if (!printable || event->matches(QKeySequence::Paste)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString admitted = Admit(text);
    if (admitted == text && !lineBreak) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Marked as handled even if nothing fits, so the key does not travel on to the parent.
    event->accept();
    if (!admitted.isEmpty())
        textCursor().insertText(admitted);
}

void CAnsiTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString admitted = Admit(event->commitString());
    if (admitted == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition and the replacement range are carried over; only the commit string changes
    // to what was admitted.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(admitted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void CAnsiTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // If nothing is admitted, the selection stays as it was and is not deleted.
    const QString admitted = Admit(source->text());
    if (!admitted.isEmpty())
        textCursor().insertText(admitted);
}

// ---- the dialog ----

CTextInputDialog::CTextInputDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
{
}

CTextInputDialog::~CTextInputDialog() = default;

void CTextInputDialog::SetText(const char* text)
{
    m_text = text ? text : "";
    // Kept apart from m_text, which OK overwrites, so that an emptied text can be told from one
    // that was empty at the start.
    m_givenLength = m_text.size();
}

void CTextInputDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    m_buttons.Create(this, kButtons, picture.GetPackedDib(), 0);

    QWidget* client = GetSafeWidget();
    m_edit = new CAnsiTextEdit(client, kMaxCharacters);
    m_edit->setObjectName(QStringLiteral("text"));
    m_edit->setGeometry(kEdit.left, kEdit.top, kEdit.right - kEdit.left, kEdit.bottom - kEdit.top);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->LoadText(DecodeForEdit(m_text));
    m_edit->moveCursor(QTextCursor::Start);
    m_edit->show();
    FocusWhenShown(m_edit);

    m_phrases = new QListWidget(client);
    m_phrases->setObjectName(QStringLiteral("phrases"));
    m_phrases->setGeometry(kPhraseList.left, kPhraseList.top, kPhraseList.right - kPhraseList.left,
                           kPhraseList.bottom - kPhraseList.top);
    m_phrases->setUniformItemSizes(true);
    m_phrases->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const CCardSettings& settings = theApp().settings;
    for (int i = 0; i < settings.GetPhraseCount(); ++i) {
        // The items are added in the order of the settings, so a row number is also the phrase
        // index that InsertPhrase uses.
        auto* item = new QListWidgetItem(DecodeForEdit(settings.GetPhrase(i)), m_phrases);
        item->setSizeHint(QSize(0, kPhraseItemHeight));
    }
    if (m_phrases->count() > 0)
        m_phrases->setCurrentRow(0);
    // Posted, not called directly: the list finishes its mouse handling before InsertPhrase moves
    // the focus to the field.
    QObject::connect(m_phrases, &QListWidget::itemDoubleClicked, m_phrases, [this] {
        PostMessage(WM_COMMAND, MAKEWPARAM(kPhraseListId, LBN_DBLCLK), 0);
    });
    m_phrases->show();
}

void CTextInputDialog::InsertPhrase()
{
    const int i = m_phrases ? m_phrases->currentRow() : -1;
    const CCardSettings& settings = theApp().settings;
    if (i < 0 || i >= settings.GetPhraseCount() || !m_edit)
        return;
    QTextCursor cursor = m_edit->textCursor();
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // One more than the characters that fit: 190 in the field and no selection give 0 - 190 + 200
    // + 1 = 11, and left(10) is taken. A value below 1 means the text is already over the limit.
    const int room = (end - start) - m_edit->Length() + kMaxCharacters + 1;
    if (room < 1)
        return;
    const QString phrase = KeepAnsiCharacters(DecodeForEdit(settings.GetPhrase(i))).left(room - 1);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(phrase);
    // textCursor() gave a copy; setting it back puts the field's caret behind the phrase.
    m_edit->setTextCursor(cursor);
    m_edit->setFocus();
}

void CTextInputDialog::ReadText()
{
    m_text = m_edit ? EncodeAnsiText(m_edit->toPlainText(), kAnsiCodePage) : m_text;
}

void CTextInputDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kInsertPhraseId: InsertPhrase(); break;
    case kUndoId:
        if (m_edit)
            m_edit->undo();
        break;
    case kOkId:
        // Must run before the result is chosen, which depends on the edited text: 5 given bytes
        // emptied to 0 still end with IDOK, so a row can be cleared.
        ReadText();
        // An empty text for a row that had none is no change.
        EndDialog(!m_text.empty() || m_givenLength != 0 ? IDOK : IDCANCEL);
        break;
    case kCancelId: EndDialog(IDCANCEL); break;
    default: break;
    }
}

LRESULT CTextInputDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPhraseListId && HIWORD(wParam) == LBN_DBLCLK)
            InsertPhrase();
        return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
