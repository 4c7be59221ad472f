// The text input dialog and the phrase dialog: phrases put in within the
// 200-character limit, OK on an empty text, undo right after opening, texts
// in and out as code-page bytes, and characters the code page cannot hold
// refused however they arrive.
#include <QClipboard>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "screens/materials/PhraseDialog.h"
#include "screens/step2/TextInputDialog.h"
#include "screens/materials/ClipListLayout.h"
#include "screens/step2/TextInputLayout.h"
#include "tests/screens/Step2PagesTestSupport.h"

namespace {

using namespace step2_pages_test;
using namespace text_input_layout;

// Each test opens a real modal dialog through Run(), which drives it with a script and keeps the
// step counts for the checks that follow.
class TextInput : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The program remembers beyond one dialog that the notice was shown. Without this reset, a
        // test that expects the notice would depend on which tests ran earlier.
        ResetRefusedCharacterNoticeForTesting();
        // Taking entry 0 away moves the others up, so repeating it empties the list whatever its
        // length.
        while (Settings().GetPhraseCount() > 0)
            Settings().DeletePhrase(0);
    }
    void TearDown() override
    {
        // A test's hook refers to that test's local variables, so it must not stay installed after
        // the test.
        SetMessageBoxHookForTesting({});
        PageFixture::TearDown();
    }
    // Runs the dialog on `given`; `act` works on it while it is open, and
    // `boxes` answer the boxes it opens meanwhile, in order.
    int Run(const std::string& given, const std::function<void(CTextInputDialog&)>& act, std::string* result = nullptr,
            std::vector<ModalScript::Step> boxes = {})
    {
        CTextInputDialog dialog(container.get());
        dialog.SetText(given.c_str());
        std::vector<ModalScript::Step> steps { [&](CDialog* d) {
            auto* open = dynamic_cast<CTextInputDialog*>(d);
            ASSERT_EQ(open, &dialog);
            act(*open);
        } };
        // The dialog under test opens first and uses the first step. Any box it opens takes the
        // next ones in turn.
        steps.insert(steps.end(), boxes.begin(), boxes.end());
        // The script has to be in place before DoModal, which returns once the dialog is closed.
        // So `act` must end by pressing a button that closes it.
        ModalScript script(std::move(steps));
        const int answer = dialog.DoModal();
        stepsRun = script.StepsRun();
        extraBoxes = script.extra;
        // Read after cancel too, so that tests can check which text the dialog reports in that
        // case.
        if (result)
            *result = dialog.GetText();
        return answer;
    }
    // Sends a key press straight to the widget without going through the queue. The text is what
    // gets typed, so a key code is needed just for special keys such as Return, and the letter A
    // stands in otherwise.
    static void Key(QWidget* w, const QString& text, int key = 0)
    {
        QKeyEvent press(QEvent::KeyPress, key ? key : Qt::Key_A, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
    }

    size_t stepsRun { 0 };
    int extraBoxes { 0 };
};

TEST_F(TextInput, PhrasesGoInWithinTheLimit)
{
    // What goes in is the smaller of the phrase length and the room left, where selected text
    // counts as room. With 200 characters and 20 of them selected, a phrase of 30 gives 20.
    struct Case {
        int length, selectFrom, selectTo, phrase;
        int inserted;  // characters of the phrase that go in
    };
    const Case cases[] = {
        { 190, 190, 190, 30, 10 },  // at the end, nothing selected
        { 190, 5, 5, 30, 10 },      // at the caret
        { 200, 20, 40, 30, 20 },    // the selection is replaced
        { 200, 200, 200, 30, 0 },   // full, nothing selected
        { 0, 0, 0, 30, 30 },
    };
    for (const Case& c : cases) {
        // The dialog opens with its first phrase current, so the list must hold this case's phrase
        // and nothing from the case before.
        while (Settings().GetPhraseCount() > 0)
            Settings().DeletePhrase(0);
        Settings().AddPhrase(std::string(static_cast<size_t>(c.phrase), 'b').c_str());
        std::string text;
        Run(std::string(static_cast<size_t>(c.length), 'a'), [&](CTextInputDialog& d) {
            QTextCursor cursor = d.GetEdit()->textCursor();
            cursor.setPosition(c.selectFrom);
            // Keeping the anchor makes the selection run from selectFrom to selectTo. Equal
            // positions give a plain caret.
            cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
            // textCursor() returns a copy, so moving it changes nothing in the field until it is
            // set back.
            d.GetEdit()->setTextCursor(cursor);
            Press(d.FindButton(kInsertPhraseId));
            Press(d.FindButton(kOkId));
        }, &text);
        const size_t selected = static_cast<size_t>(c.selectTo - c.selectFrom);
        // The given text is all a and the phrase all b, so counting b gives the number of phrase
        // characters that went in.
        EXPECT_EQ(std::count(text.begin(), text.end(), 'b'), c.inserted) << c.length << " " << c.selectFrom;
        // For the replaced selection this is 200 - 20 + 20 = 200, and for the phrase at the caret
        // 190 - 0 + 10 = 200.
        EXPECT_EQ(text.size(), static_cast<size_t>(c.length) - selected + static_cast<size_t>(c.inserted));
        if (c.inserted > 0) {
            // The phrase starts where the selection began. The case that inserts nothing is left
            // out because there is no b to find.
            EXPECT_EQ(text.find('b'), static_cast<size_t>(c.selectFrom));
        }
    }
}

TEST_F(TextInput, PhraseListMirrorsTheSettingsAndDoubleClickInserts)
{
    Settings().AddPhrase("Happy birthday");
    Settings().AddPhrase("\x82\xa0\x82\xa2");  // two kana in code page 932
    std::string text;
    Run("", [&](CTextInputDialog& d) {
        ASSERT_EQ(d.GetPhraseList()->count(), 2);
        EXPECT_EQ(d.GetPhraseList()->currentRow(), 0);
        EXPECT_EQ(d.GetPhraseList()->item(1)->text(), QString::fromUtf8("あい"));
        d.GetPhraseList()->setCurrentRow(1);
        // Stands for the list's own double-click notification. It is posted, so the queue must run
        // before the field holds the phrase.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(kPhraseListId, LBN_DBLCLK), 0);
        ProcessPending();
        screen_test::SaveShot(d, "text_input");
        Press(d.FindButton(kOkId));
    }, &text);
    // The list shows decoded characters, but the text comes back as the same code-page bytes that
    // the settings hold.
    EXPECT_EQ(text, "\x82\xa0\x82\xa2");

    while (Settings().GetPhraseCount() > 0)
        Settings().DeletePhrase(0);
    EXPECT_EQ(Run("abc", [&](CTextInputDialog& d) {
        EXPECT_EQ(d.GetPhraseList()->count(), 0);
        // With an empty list there is no current phrase, and the button must leave the text as it
        // is.
        Press(d.FindButton(kInsertPhraseId));
        Press(d.FindButton(kOkId));
    }, &text), IDOK);
    EXPECT_EQ(text, "abc");
}

TEST_F(TextInput, OkOnAnEmptyTextIsCancelForARowWithoutText)
{
    std::string text = "x";
    // Nothing was there and nothing was entered, so the caller is told to change nothing. The x
    // put in beforehand shows that the result really was written.
    EXPECT_EQ(Run("", [&](CTextInputDialog& d) { Press(d.FindButton(kOkId)); }, &text), IDCANCEL);
    EXPECT_EQ(text, "");
    // The same empty text means something else when there was a text before: OK reports the
    // change, and the caller can remove the row.
    EXPECT_EQ(Run("Old", [&](CTextInputDialog& d) {
        d.GetEdit()->clear();
        Press(d.FindButton(kOkId));
    }, &text), IDOK);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Run("Old", [&](CTextInputDialog& d) {
        d.GetEdit()->clear();
        Press(d.FindButton(kCancelId));
    }, &text), IDCANCEL);
    // Cancel drops what was done in the field, so the text that was given comes back even though
    // the field was cleared.
    EXPECT_EQ(text, "Old");
}

TEST_F(TextInput, UndoRightAfterOpeningKeepsTheText)
{
    std::string text;
    Run("Hello", [&](CTextInputDialog& d) {
        // Putting the given text into the field must not count as an edit, or this undo would
        // empty it.
        Press(d.FindButton(kUndoId));
        EXPECT_EQ(d.GetEdit()->toPlainText(), QStringLiteral("Hello"));
        Key(d.GetEdit(), QStringLiteral("!"), Qt::Key_Exclam);
        // Takes back the typed character and stops there, leaving the text as it was opened.
        Press(d.FindButton(kUndoId));
        Press(d.FindButton(kOkId));
    }, &text);
    EXPECT_EQ(text, "Hello");
}

TEST_F(TextInput, CodePageTextsRoundTripWithLineBreaksAsLineFeeds)
{
    const std::string given = EncodeAnsiText(QString::fromUtf8("お誕生日\nおめでとう"));
    std::string text;
    // The text mixes a bare line feed with a carriage return and line feed pair. Each counts as
    // one line break in the field, giving three lines.
    Run(given + "\r\n!", [&](CTextInputDialog& d) {
        EXPECT_EQ(d.GetEdit()->toPlainText(), QString::fromUtf8("お誕生日\nおめでとう\n!"));
        QTextCursor end = d.GetEdit()->textCursor();
        // Moves the caret behind the last character so that the keys below add to the end.
        end.movePosition(QTextCursor::End);
        d.GetEdit()->setTextCursor(end);
        Key(d.GetEdit(), QStringLiteral("\r"), Qt::Key_Return);
        Key(d.GetEdit(), QString::fromUtf8("日"));
        Press(d.FindButton(kOkId));
    }, &text);
    // Each break comes back as a single line feed: the pair before the exclamation mark has lost
    // its carriage return, and the Return key added one more.
    EXPECT_EQ(text, given + "\n!\n" + EncodeAnsiText(QString::fromUtf8("日")));
}

TEST_F(TextInput, CharactersTheCodePageCannotHoldAreRefusedWithANoticeTheFirstTime)
{
    std::string text;
    Run("", [&](CTextInputDialog& d) {
        CAnsiTextEdit* edit = d.GetEdit();
        Key(edit, QString::fromUtf8("é"));   // not in code page 932: the notice
        Key(edit, QString::fromUtf8("😀"));  // later refusals are silent
        Key(edit, QString::fromUtf8("中"));
        // Text from an input method arrives as one commit and not as key presses. The euro sign is
        // dropped from it while the characters on both sides go in.
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8("文€字"));  // the euro sign is not in 932 either
        QCoreApplication::sendEvent(edit, &composed);
        // The paste loses the tab as well as the ñ, and its line break pair becomes one line feed,
        // so ab, a break and c are added.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("a\tñb\r\nc"));
        edit->paste();
        Press(d.FindButton(kOkId));
    }, &text, { ExpectNotice(notice_layout::RefusedCharacter) });
    EXPECT_EQ(text, EncodeAnsiText(QString::fromUtf8("中文字ab\nc")));
    // One step for the dialog itself and one for the notice. The later refused characters open
    // nothing, or they would show up as extra boxes.
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_EQ(extraBoxes, 0);
    // Once said, the notice does not come again.
    Run("", [&](CTextInputDialog& d) {
        // This is a new dialog, so staying silent shows that the memory of the notice belongs to
        // the program and not to one dialog.
        Key(d.GetEdit(), QString::fromUtf8("✓"));
        Press(d.FindButton(kOkId));
    }, &text);
    EXPECT_EQ(stepsRun, 1u);
    EXPECT_EQ(extraBoxes, 0);
}

TEST_F(TextInput, TheFieldHasTheKeyboardFocusWhenTheDialogOpens)
{
    std::string text;
    Run("", [&](CTextInputDialog& d) {
        // Keys typed now go to the field: its window is the active one and the field has the focus.
        ProcessPending();
        EXPECT_EQ(QApplication::activeWindow(), d.GetEdit()->window());
        EXPECT_TRUE(d.GetEdit()->hasFocus());
        // Sent to whatever widget has the focus and not to the field by name, so the k in the
        // result proves where typed keys go.
        Key(QApplication::focusWidget(), QStringLiteral("k"));
        Press(d.FindButton(kOkId));
    }, &text);
    EXPECT_EQ(text, "k");
}

TEST_F(TextInput, TypingAndPastingStopAtTwoHundredCharacters)
{
    std::string text;
    Run(std::string(198, 'a'), [&](CTextInputDialog& d) {
        CAnsiTextEdit* edit = d.GetEdit();
        // Starting at 198, the x makes 199 and the paste has room for one of its three characters.
        // The y and the Return then find the field full.
        edit->moveCursor(QTextCursor::End);
        Key(edit, QStringLiteral("x"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("字字字"));
        edit->paste();
        Key(edit, QStringLiteral("y"));
        Key(edit, QStringLiteral("\r"), Qt::Key_Return);
        // The limit counts characters, not bytes. The pasted character takes two bytes, so the
        // text that comes back is 201 bytes long.
        EXPECT_EQ(edit->Length(), 200);
        Press(d.FindButton(kOkId));
    }, &text);
    EXPECT_EQ(text, std::string(198, 'a') + "x" + EncodeAnsiText(QString::fromUtf8("字")));
    // A longer text from a card file is kept as it is; only adding is refused.
    Run(std::string(250, 'a'), [&](CTextInputDialog& d) {
        // At 250 the room left is below zero. That must count as no room and must not cut the text
        // down to 200.
        Key(d.GetEdit(), QStringLiteral("x"));
        Press(d.FindButton(kOkId));
    }, &text);
    EXPECT_EQ(text, std::string(250, 'a'));
}

// ---- the phrase dialog ----

class PhraseInput : public TextInput {
protected:
    // The counterpart of Run() for the phrase dialog: it types one text and presses OK. The result
    // pointer is required here and is written whatever the answer.
    int RunPhrase(const std::string& given, const QString& typed, std::string* result,
                  std::vector<ModalScript::Step> boxes = {})
    {
        CPhraseDialog dialog(container.get());
        dialog.SetText(given.c_str());
        std::vector<ModalScript::Step> steps { [&](CDialog* d) {
            auto* open = dynamic_cast<CPhraseDialog*>(d);
            ASSERT_EQ(open, &dialog);
            // The old phrase is wholly selected on opening, so typing replaces it. For a new
            // phrase both sides are empty.
            EXPECT_EQ(open->GetEdit()->selectedText(), DecodeAnsiText(given));
            // Set from code and not typed, so an over-long text gets past the refusal of single
            // keys and the check on OK has to catch it.
            open->GetEdit()->setText(typed);
            screen_test::SaveShot(*open, "phrase_dialog");
            Press(open->FindButton(phrase_dialog_layout::kOkId));
        } };
        steps.insert(steps.end(), boxes.begin(), boxes.end());
        ModalScript script(std::move(steps));
        const int answer = dialog.DoModal();
        stepsRun = script.StepsRun();
        *result = dialog.GetText();
        return answer;
    }
};

TEST_F(PhraseInput, TextsAPhraseEntryCannotHoldAreRefusedWithTheProgramsNotice)
{
    std::vector<MessageBoxCall> boxes;
    // Records any toolkit message box, so that the test can show that the notice came by the
    // program's own dialog instead.
    SetMessageBoxHookForTesting([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    std::string result;
    // 255 bytes is the longest phrase an entry can hold, so this one passes without a notice.
    EXPECT_EQ(RunPhrase("", QString(255, 'p'), &result), IDOK);
    EXPECT_EQ(result, std::string(255, 'p'));
    EXPECT_EQ(stepsRun, 1u);

    // 256 single-byte characters, 128 double-byte ones, and more than 1023 characters.
    for (const QString& tooLong : { QString(256, 'p'), QString(128, QChar(0x5B57)), QString(1100, 'p') }) {
        // The refused text still ends with IDOK, so a caller cannot tell a refusal by the answer.
        // What it gets back is the old phrase, unchanged.
        EXPECT_EQ(RunPhrase("old", tooLong, &result, { ExpectNotice(notice_layout::PhraseTooLong) }), IDOK);
        EXPECT_EQ(result, "old");
        EXPECT_EQ(stepsRun, 2u);
    }
    EXPECT_TRUE(boxes.empty());  // the program's own picture, no message box of the toolkit

    // 127 double-byte characters make 254 bytes and fit, while the 128 tried above make 256 and do
    // not. The limit here is in bytes, unlike that of the card text field.
    EXPECT_EQ(RunPhrase("", QString(127, QChar(0x5B57)), &result), IDOK);
    EXPECT_EQ(result.size(), 254u);
}

TEST_F(PhraseInput, TheFieldRefusesCharactersOutsideTheCodePageAndBytesBeyondAnEntry)
{
    CPhraseDialog dialog(container.get());
    ModalScript script({ [&](CDialog* d) {
                            QLineEdit* edit = static_cast<CPhraseDialog*>(d)->GetEdit();
                            // Lets the opening finish before the focus is checked.
                            ProcessPending();
                            EXPECT_TRUE(edit->hasFocus());
                            edit->clear();
                            // The é is refused with the notice and the emoji without one, which
                            // leaves the two characters that code page 932 can hold.
                            for (const char* typed : { "A", "é", "😀", "字" })
                                Key(edit, QString::fromUtf8(typed));
                            EXPECT_EQ(edit->text(), QString::fromUtf8("A字"));
                            // 254 bytes so far: one more byte fits, then nothing.
                            edit->setText(QString::fromUtf8("A字") + QString(251, 'p'));
                            Key(edit, QStringLiteral("q"));
                            Key(edit, QStringLiteral("r"));
                            // A double-byte character must be refused whole. Letting in half of it
                            // would leave a broken character at the end of the entry.
                            Key(edit, QString::fromUtf8("字"));
                            EXPECT_EQ(EncodeAnsiText(edit->text()).size(), 255u);
                            EXPECT_TRUE(edit->text().endsWith(QStringLiteral("pq")));
                            Press(static_cast<CPhraseDialog*>(d)->FindButton(phrase_dialog_layout::kCancelId));
                        },
                         ExpectNotice(notice_layout::RefusedCharacter) });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The dialog and one notice. Keys refused because the entry is full open no box.
    EXPECT_EQ(script.StepsRun(), 2u);
    EXPECT_EQ(script.extra, 0);
    EXPECT_EQ(dialog.GetText(), "");
}

}  // namespace
