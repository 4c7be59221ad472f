// The dialog in which the user types the text of one text row of the card,
// at most 200 characters, and can put in one of the stock phrases of the
// settings. Texts go in and out as bytes of the ANSI code page; the field
// refuses characters that code page cannot hold, so nothing is lost or
// replaced on the way to the card.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QValidator>
#include <string>

#include "app/ScreenDialog.h"
#include "screens/parts/ButtonGroup.h"

class QListWidget;

// The characters of `text` the ANSI code page can hold, with line breaks as
// "\n" and no other control characters; `refused` tells whether a character
// was left out because the code page cannot hold it.
QString KeepAnsiCharacters(const QString& text, bool* refused = nullptr);
// Bytes of the ANSI code page shown in a control, line breaks as "\n".
QString DecodeForEdit(const std::string& bytes);
// Gives a dialog's text field the keyboard focus as soon as the dialog shows.
void FocusWhenShown(QWidget* field);

// A line edit's validator: refuses any character the ANSI code page cannot
// hold (with the notice the first time) and, with a limit, a text of more
// bytes than that.
class CAnsiTextValidator : public QValidator {
public:
    explicit CAnsiTextValidator(QObject* parent, std::size_t maxBytes = 0)
        : QValidator(parent)
        , m_maxBytes(maxBytes)
    {
    }
    State validate(QString& input, int& position) const override;

private:
    std::size_t m_maxBytes;  // 0: no limit
};

// A multi-line field that holds at most `limit` characters of the ANSI code
// page: typed, composed and pasted text is filtered and cut to what fits, so
// the limit holds however the text arrives.
class CAnsiTextEdit : public QPlainTextEdit {
public:
    CAnsiTextEdit(QWidget* parent, int limit);

    int Limit() const { return m_limit; }
    int Length() const { return static_cast<int>(toPlainText().size()); }
    // Replaces the whole text without an undo step.
    void LoadText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // What of `text` may replace the selection: filtered (a refused character
    // brings the notice), then cut to the room left.
    QString Admit(const QString& text) const;

    int m_limit;
};

class CTextInputDialog : public CScreenDialog {
public:
    explicit CTextInputDialog(CWnd* owner);
    ~CTextInputDialog() override;

    // Before the dialog runs: the row's text (code-page bytes).
    void SetText(const char* text);
    // After OK the edited text, else the text given.
    const std::string& GetText() const { return m_text; }

    // Puts the selected phrase in place of the field's selection (or at the
    // caret), cut so the text stays within 200 characters; undoable.
    void InsertPhrase();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CAnsiTextEdit* GetEdit() const { return m_edit; }
    QListWidget* GetPhraseList() const { return m_phrases; }
    CPictureButton* FindButton(int id) { return m_buttons.Find(id); }

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void ReadText();

    std::string m_text;                   // code-page bytes
    std::size_t m_givenLength { 0 };      // of the text SetText gave
    CAnsiTextEdit* m_edit { nullptr };    // owned by the dialog's widget
    QListWidget* m_phrases { nullptr };
    CButtonGroup<4> m_buttons;
};
