// The dialog in which the user types a new stock phrase or edits one: a single
// line field over the dialog's picture, OK and Cancel. A phrase entry of the
// settings holds 255 bytes: the field takes no more, and a longer text set
// from elsewhere is refused with a notice, the dialog keeping the text it was given.
#pragma once

#include <string>

#include "app/ScreenDialog.h"
#include "screens/parts/ButtonGroup.h"

class QLineEdit;

class CPhraseDialog : public CScreenDialog {
public:
    explicit CPhraseDialog(CWnd* owner);
    ~CPhraseDialog() override;

    // Code-page bytes, before the dialog runs and after it closed.
    void SetText(const char* text);
    const std::string& GetText() const { return m_text; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QLineEdit* GetEdit() const { return m_edit; }
    CPictureButton* FindButton(int id) { return m_buttons.Find(id); }

    // What a phrase entry of the settings holds, terminator excluded.
    static constexpr std::size_t kMaxPhraseBytes = 255;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void ReadText();

    std::string m_text;                // code-page bytes
    QLineEdit* m_edit { nullptr };     // owned by the dialog's widget
    CButtonGroup<2> m_buttons;
};
