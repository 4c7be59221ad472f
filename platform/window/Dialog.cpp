/*
 * Runs dialogs on top of CWnd, either modeless through Create or modal through DoModal. DoModal
 * creates the window, disables the others, sends WM_INITDIALOG and then blocks in a nested event
 * loop. EndDialog stores the result and ends that loop, after which DoModal destroys the window.
 */
#include "platform/window/Dialog.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/window/App.h"

namespace {
std::function<void(CDialog*)>& ModalHook()
{
    static std::function<void(CDialog*)> hook;
    return hook;
}

// The modal dialogs running now, the innermost last.
std::vector<CDialog*>& RunningModals()
{
    static std::vector<CDialog*> running;
    return running;
}
}  // namespace

void CDialog::SetModalHookForTesting(std::function<void(CDialog*)> hook)
{
    ModalHook() = std::move(hook);
}

CDialog::CDialog(CWnd* parent, bool withCaption)
    : m_dialogParent(parent)
    , m_withCaption(withCaption)
{
}

CDialog::~CDialog()
{
    std::erase(RunningModals(), this);
    if (m_loop)
        m_loop->exit(-1);
    DestroyWindow();
}

BOOL CDialog::Create(CWnd* parent, bool child)
{
    m_dialogParent = parent;
    DWORD style = child ? WS_CHILD : (m_withCaption ? DS_CAPTION_TEMPLATE : DS_PLAIN_TEMPLATE);
    if (!CreateEx(0, CS_DBLCLKS, "", style, 0, 0, 100, 100, parent))
        return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    if (IsWindow())
        ShowWindow(SW_SHOW);
    return IsWindow();
}

int CDialog::DoModal()
{
    if (QuitPosted() || IsWindow())
        return -1;
    m_ended = false;
    m_result = -1;
    // A dialog without an owner belongs to the box open now, else to the main
    // window: it stays above what it blocks.
    CWnd* above = m_dialogParent;
    if (!above)
        above = !RunningModals().empty() ? RunningModals().back() : nullptr;
    if (!above && CWinApp::Current())
        above = CWinApp::Current()->m_pMainWnd;
    DWORD style = m_withCaption ? DS_CAPTION_TEMPLATE : DS_PLAIN_TEMPLATE;
    if (!CreateEx(0, CS_DBLCLKS, "", style, 0, 0, 100, 100, above))
        return -1;

    {
        // The scope ends before DestroyWindow below, so the owner is enabled again by the time it
        // is to be activated.
        CModalScope scope(GetSafeWidget());
        RunningModals().push_back(this);
        QEventLoop loop;
        m_loop = &loop;
        SendMessage(WM_INITDIALOG, 0, 0);
        // EndDialog during the set-up cannot stop a loop that has not started, so m_ended is
        // tested before exec, and again after showing.
        if (!m_ended && IsWindow()) {
            ShowWindow(SW_SHOW);
            if (auto& hook = ModalHook()) {
                QWidget* widget = GetSafeWidget();
                // A zero timer runs the hook from inside the loop, where it may call EndDialog.
                QTimer::singleShot(0, widget, [this, hook] { hook(this); });
            }
            if (!m_ended)
                loop.exec();
        }
        m_loop = nullptr;
        std::erase(RunningModals(), this);
    }

    DestroyWindow();
    // The owner can still be disabled by an outer modal dialog; then it is not activated.
    if (above && above->GetSafeWidget() && above->GetSafeWidget()->window()->isEnabled())
        above->GetSafeWidget()->window()->activateWindow();
    // A loop ended by a quit leaves m_ended false, which gives -1.
    return m_ended ? m_result : -1;
}

// A modal dialog's window stays until DoModal has left its loop; without a loop the window is
// destroyed at once.
void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->exit(0);
    else
        DestroyWindow();
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_CLOSE:
        // Our dialogs close only through their own buttons or code.
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
