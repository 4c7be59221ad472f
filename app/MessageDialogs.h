// The question and error boxes: a question is one of 22 pictures with one of six
// button layouts and returns the pressed button's value (its id - 5120); an error
// is one of 28 pictures with one OK button. A box whose picture is missing shows
// a stand-in with the same message and labelled buttons, never a black box.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"

class CMessageDialog : public CScreenDialog {
public:
    CMessageDialog(CWnd* owner, int number);

    int GetNumber() const { return m_number; }
    // The button with this id, when the question's layout created it.
    CPictureButton* FindButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    int m_number;
    std::array<CPictureButton, 8> m_buttons;  // the k-th carries id 5120 + k
};

class CErrorDialog : public CScreenDialog {
public:
    CErrorDialog(CWnd* owner, int number);
    // The insert-CD error (number 25), from the "Minimum" folder, shown without the disc.
    explicit CErrorDialog(CWnd* owner);
    // One of the program's own notices (notice_layout::Notice), shown as an error.
    static std::unique_ptr<CErrorDialog> Notice(CWnd* owner, int notice);

    // The error's number; -1 for a notice.
    int GetNumber() const { return m_notice < 0 ? m_number : -1; }
    // The notice's number; -1 for an error.
    int GetNotice() const { return m_notice; }
    CPictureButton& GetButton() { return m_button; }
    // A text the box writes into its picture's detail field (file-system bytes,
    // a folder say); only errors with such a field show it.
    void SetDetail(std::string detail) { m_detail = std::move(detail); }
    const std::string& GetDetail() const { return m_detail; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    CErrorDialog(CWnd* owner, int notice, bool);
    void OnPaint();

    int m_number;
    int m_notice { -1 };
    CPictureButton m_button;
    std::string m_detail;
};

// Runs a question modally and returns the value of the pressed button (1, the
// "no" answer, for a number that is not a question and for a box that the end
// of the program closed).
int ShowMessage(CWnd* owner, int question);
void ShowError(CWnd* owner, int error);
void ShowError(CWnd* owner, int error, const std::string& detail);
void ShowInsertCdError(CWnd* owner);
void ShowNotice(CWnd* owner, int notice);
// A field refused characters the texts' code page cannot hold: the notice
// says so the first time in a run; later refusals are silent.
void NoticeRefusedCharacters();
void ResetRefusedCharacterNoticeForTesting();

class CCardSettings;
// When the save folder has fallen back and the user has not been told in this
// run: says which folder cards go to instead, and why (error 28 or 29).
void TellSaveFolderOnce(CCardSettings& settings, CWnd* owner);

// The box open at the moment, if any (one question and one error at a time).
CMessageDialog* CurrentQuestion();
CErrorDialog* CurrentError();
