/*
 * Owns the top-level screens and swaps them on posted stage messages. The constructor sizes and
 * creates the window, then posts the first switch; a switch destroys the current screen before a
 * factory, or a grey placeholder, supplies the next. Factories are shared by all frames and looked
 * up at each creation, so one set late affects only screens created afterwards. Closing goes
 * through the card editor when it is open.
 */
#include "app/MainFrame.h"

#include <QWidget>

#include "app/Messages.h"
#include "platform/window/DCs.h"

namespace {
// A function-local static is built on first use, so registration works even from another file's
// static initialisers.
std::array<ScreenFactory, static_cast<int>(ScreenSlot::Count)>& Factories()
{
    static std::array<ScreenFactory, static_cast<int>(ScreenSlot::Count)> factories;
    return factories;
}

// A screen not built yet: a grey child filling the frame's working area, with its class name as title.
class CEmptyScreen final : public CWnd {
public:
    CEmptyScreen(CMainFrame* frame, const char* className)
    {
        RECT client;
        frame->GetClientRect(&client);
        CreateEx(0, CS_DBLCLKS, className, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, frame);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            CPaintDC dc(this);
            RECT client;
            GetClientRect(&client);
            dc.FillSolidRect(client, RGB(128, 128, 128));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

const char* SlotClassName(ScreenSlot slot)
{
    switch (slot) {
    case ScreenSlot::MainMenu: return "CMainMenuScreen";
    case ScreenSlot::Templates: return "CTemplateScreen";
    case ScreenSlot::CardEditor: return "CCardEditorScreen";
    case ScreenSlot::OpenSaved: return "CSavedCardScreen";
    case ScreenSlot::PrintWizard: return "CPrintWizardScreen";
    default: return "";
    }
}
}  // namespace

void CMainFrame::SetScreenFactory(ScreenSlot slot, ScreenFactory factory)
{
    Factories()[static_cast<int>(slot)] = std::move(factory);
}

CMainFrame::CMainFrame(int recordedScreenWidth, int recordedScreenHeight, const std::string& versionText)
{
    ClearScreens();
    const int bx = 2 * GetSystemMetrics(SM_CXBORDER) + 4 * GetSystemMetrics(SM_CXEDGE);
    const int by = 2 * GetSystemMetrics(SM_CYBORDER) + 4 * GetSystemMetrics(SM_CYEDGE);
    // An 800 by 600 screen takes the maximised branch; one larger in either direction, such as
    // 1024 by 600, gets the centred window.
    if (recordedScreenWidth > 800 || recordedScreenHeight > 600) {
        m_windowWidth = 800 + bx;
        m_windowHeight = 567 + by + GetSystemMetrics(SM_CYCAPTION);
        m_style = 0x90CA0000;  // pop-up, visible, caption, system menu, minimise box
        m_windowX = (GetSystemMetrics(SM_CXSCREEN) - m_windowWidth) / 2;
        m_windowY = (GetSystemMetrics(SM_CYSCREEN) - m_windowHeight) / 2;
    } else {
        m_windowWidth = 800 + bx;
        m_windowHeight = 600 + by;
        m_style = 0x91CA0000;  // the same, maximised
        // Half of the border total lies off each side: with bx at 10 the window is 810 wide and
        // starts at -5, so the 800-pixel area begins at 0.
        m_windowX = -(bx / 2);
        m_windowY = -(by / 2);
    }
    const std::string title = std::string(kTitlePrefix) + versionText;
    // The frame is shown by the application once it is its main window.
    CreateEx(0, CS_HREDRAW | CS_VREDRAW, title, m_style & ~WS_VISIBLE, m_windowX, m_windowY, m_windowWidth,
             m_windowHeight, nullptr);
    // Posted, so the first screen is built by the message loop, after construction has finished.
    PostMessage(WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0);
}

CMainFrame::~CMainFrame()
{
    // Set before DestroyWindow, whose PostNcDestroy would otherwise delete this object a second
    // time.
    m_inDestructor = true;
    DestroyScreens();
    DestroyWindow();
}

void CMainFrame::PostNcDestroy()
{
    // When the window goes first, the delete happens here, so such a frame must have been created
    // with new.
    if (!m_inDestructor)
        delete this;
}

void CMainFrame::ClearScreens()
{
    // Gives up the pointers without deleting the screens; in the constructor the slots are still
    // empty.
    for (auto& screen : m_screens)
        screen.release();
}

void CMainFrame::DestroyScreens()
{
    for (ScreenSlot slot : { ScreenSlot::MainMenu, ScreenSlot::Templates, ScreenSlot::CardEditor,
                             ScreenSlot::OpenSaved, ScreenSlot::PrintWizard })
        m_screens[static_cast<int>(slot)].reset();
}

void CMainFrame::CreateScreen(ScreenSlot slot, LPARAM argument)
{
    const auto& factory = Factories()[static_cast<int>(slot)];
    // The slot is filled only after the factory returns, so Screen(slot) is null while the new
    // screen is being constructed.
    m_screens[static_cast<int>(slot)] = factory ? factory(this, argument)
                                                : std::make_unique<CEmptyScreen>(this, SlotClassName(slot));
}

LRESULT CMainFrame::OnSwitchScreen(WPARAM stage, LPARAM argument)
{
    // A switch that reaches the frame while a box is open (the box's loop
    // delivers it) waits until every box has returned: the screen it would
    // delete may be the one whose handler runs the box.
    if (CModalScope::Depth() > 0) {
        PostMessageAfterModalLoops(WM_STAGE_SWITCH, stage, argument);
        return 0;
    }
    // Runs whatever the stage, so an unknown one leaves the frame with no screen, and quitting
    // removes the screen before the loop ends.
    DestroyScreens();
    switch (stage) {
    case STAGE_MAIN_MENU: CreateScreen(ScreenSlot::MainMenu, 0); break;
    case STAGE_OPEN_SAVED: CreateScreen(ScreenSlot::OpenSaved, 0); break;
    case STAGE_PRINT_WIZARD: CreateScreen(ScreenSlot::PrintWizard, 0); break;
    case STAGE_TEMPLATES: CreateScreen(ScreenSlot::Templates, 0); break;
    case STAGE_CARD_EDITOR: CreateScreen(ScreenSlot::CardEditor, argument); break;
    case STAGE_CHOOSE_KIND:
        CreateScreen(ScreenSlot::MainMenu, 0);
        // Posted so that the pop-up opens after this switch has returned.
        if (CWnd* menu = Screen(ScreenSlot::MainMenu))
            menu->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_OPEN_KIND_POPUP, 0);
        break;
    case STAGE_QUIT: PostQuitMessage(0); break;
    default: break;
    }
    return 0;
}

void CMainFrame::OnClose()
{
    // While the editor is open, the frame stays open and passes the request on to it.
    if (CWnd* editor = Screen(ScreenSlot::CardEditor)) {
        editor->PostMessage(WM_PAGE_COMMAND, PAGE_CMD_CLOSE_REQUEST, 0);
        return;
    }
    // The qualified call goes straight to the base class; a plain WindowProc would come back here
    // and recurse.
    CWnd::WindowProc(WM_CLOSE, 0, 0);
}

void CMainFrame::OnPaint()
{
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, m_windowWidth, m_windowHeight, RGB(128, 128, 128));
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: OnClose(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_STAGE_SWITCH: return OnSwitchScreen(wParam, lParam);
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
