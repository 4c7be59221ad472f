// Dialogs. The program's own dialogs close only through their own code: Enter,
// Escape and the close box do nothing. A modal dialog runs its set-up (which may
// end it at once) before it is shown; while it runs, every other window of the
// program is disabled (CModalScope), whoever its owner is.
#pragma once

#include <functional>

#include "platform/window/Wnd.h"

class QEventLoop;

// Dialog template styles: the two empty templates, with and without caption.
constexpr DWORD DS_CAPTION_TEMPLATE = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD DS_PLAIN_TEMPLATE = WS_POPUP;

class CDialog : public CWnd {
public:
    // withCaption picks the captioned template; the size is set at run time.
    explicit CDialog(CWnd* parent = nullptr, bool withCaption = false);
    ~CDialog() override;

    // Runs the dialog modally and returns the value given to EndDialog, or -1
    // when the message loop was ended meanwhile.
    virtual int DoModal();
    // Creates the dialog modeless: a child of `parent` when `child` is set.
    BOOL Create(CWnd* parent, bool child);
    void EndDialog(int result);

    bool IsModal() const { return m_loop != nullptr; }
    bool WithCaption() const { return m_withCaption; }
    CWnd* GetDialogParent() const { return m_dialogParent; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Tests: called right after a modal dialog is shown, from inside its loop.
    static void SetModalHookForTesting(std::function<void(CDialog*)> hook);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }

private:
    CWnd* m_dialogParent;
    bool m_withCaption;
    bool m_ended { false };
    int m_result { -1 };
    QEventLoop* m_loop { nullptr };
};
