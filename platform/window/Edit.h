// An edit control: a one-line text field filling a child window. Its text is
// set and read through the window-text calls, as code-page bytes like every
// other window text of the program; without a window it is kept as given.
#pragma once

#include <string>

#include "platform/window/Wnd.h"

class QLineEdit;

class CEdit : public CWnd {
public:
    CEdit();
    ~CEdit() override;

    // A child window of `parent` at `rect` (its client coordinates).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetDlgCtrlID() const { return m_id; }

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // At most maxCount - 1 bytes and a terminator; the number of bytes copied.
    int GetWindowText(char* buffer, int maxCount) const;

    QLineEdit* GetLineEdit() const { return m_edit; }

private:
    QLineEdit* m_edit { nullptr };  // a child of the window's widget
    std::string m_text;              // the text while there is no field
    UINT m_id { 0 };
};
