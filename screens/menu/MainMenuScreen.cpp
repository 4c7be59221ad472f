// The menu's buttons 1280-1284 are shown disabled while the popup is open and
// ignore the mouse then; quitting stays possible. Once the popup has passed a
// kind to the menu it takes no more clicks, so a second OK or a double click
// cannot post a second switch to the template screen.
#include "screens/menu/MainMenuScreen.h"

#include <map>

#include "app/CardApp.h"
#include "app/Messages.h"
#include "screens/parts/ScreenParts.h"
#include "screens/menu/MainMenuLayout.h"

namespace {

using namespace main_menu_layout;

// The map is built on the first call, so a dialog can register before a menu exists.
std::map<CMainMenuScreen::MenuDialog, CMainMenuScreen::DialogRunner>& Runners()
{
    static std::map<CMainMenuScreen::MenuDialog, CMainMenuScreen::DialogRunner> runners;
    return runners;
}

// An entry holding an empty function counts as absent, because calling one would throw. Using find
// keeps the question from adding an entry.
bool HasRunner(CMainMenuScreen::MenuDialog dialog)
{
    auto it = Runners().find(dialog);
    return it != Runners().end() && it->second;
}

}  // namespace

// ---- popup ----

CCardKindPopup::~CCardKindPopup() = default;

bool CCardKindPopup::Create(CWnd* owner)
{
    return CreateFromFileRect(owner, ScreenPicturePath(kPopupPicture), kPopupAt, kPopupFace);
}

CPictureButton* CCardKindPopup::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CCardKindPopup::CreateControls()
{
    CDibImage picture;
    LoadScreenPicture(picture, kPopupPicture);
    CreateButtons(this, kPopupButtons, m_buttons, picture);
    // A stored kind other than 1 falls back to 0, so the radio id is always 1282 or 1283.
    m_selectedKind = theApp().settings.GetCardKind() == 1 ? 1 : 0;
    if (CPictureButton* radio = GetButton(kKind0 + m_selectedKind))
        radio->Check();
}

// The kind is stored before the menu is told, because the notification carries only a code and the
// kind has to be found in the settings. The flag stays set for the rest of the popup's life.
void CCardKindPopup::Choose()
{
    m_chosen = true;
    for (CPictureButton& b : m_buttons)
        b.IgnoreInput();
    theApp().settings.SetCardKind(m_selectedKind);
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_KIND_CHOSEN, 0);
}

void CCardKindPopup::OnButtonLatched(int id)
{
    // The old radio is cleared before m_selectedKind is overwritten, while its id can still be
    // worked out. From kind 0, latching 1283 clears 1282 and then stores 1; latching 1282 again
    // clears nothing.
    if (CPictureButton* radio = GetButton(kKind0 + m_selectedKind); radio && kKind0 + m_selectedKind != id)
        radio->Uncheck();
    if (id == kKind0 || id == kKind1)
        m_selectedKind = id - kKind0;
}

void CCardKindPopup::OnButtonClicked(int id)
{
    // Ignoring the mouse does not recall a click message already under way, so the flag is tested
    // as well. It covers Cancel too: a kind once passed on cannot be withdrawn.
    if (m_chosen)
        return;
    if (id == kPopupOk)
        Choose();
    else if (id == kPopupCancel)
        PostToOwner(WM_CHILD_NOTIFY, NOTIFY_KIND_CANCELLED, 0);
}

void CCardKindPopup::OnButtonDblClk(int id)
{
    // The first click of the double click latched the kind already.
    if (!m_chosen && (id == kKind0 || id == kKind1))
        Choose();
}

LRESULT CCardKindPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_LATCHED: OnButtonLatched(static_cast<int>(wParam)); return 0;
    case WM_BUTTON_DBLCLK: OnButtonDblClk(static_cast<int>(wParam)); return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- menu ----

void CMainMenuScreen::SetDialogRunner(MenuDialog dialog, DialogRunner runner)
{
    // A later registration for the same dialog replaces the earlier one.
    Runners()[dialog] = std::move(runner);
}

CMainMenuScreen::~CMainMenuScreen()
{
    // Members are destroyed in reverse order of declaration, which would take the buttons before
    // the popup. The reset makes the popup go first, while the menu is still whole.
    m_popup.reset();
}

bool CMainMenuScreen::Create(CWnd* owner)
{
    return CreateFromFile(owner, ScreenPicturePath(kBackground));
}

CPictureButton* CMainMenuScreen::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CMainMenuScreen::CreateControls()
{
    CDibImage strip;
    LoadScreenPicture(strip, kStrip);
    CreateButtons(this, kButtons, m_buttons, strip);
    // Sets the first state of the buttons, including the disabled look of those without a runner.
    ShowMenuButtons(true);
}

// Called again whenever the popup opens or is cancelled. Runners are looked up anew each time, so
// a dialog registered in the meantime becomes available at the next call.
void CMainMenuScreen::ShowMenuButtons(bool enabled)
{
    for (int id = kNewCard; id <= kPrintWizard; ++id) {
        CPictureButton* b = GetButton(id);
        if (!b)
            continue;
        // Only the two plug-in dialogs depend on a runner; for the other ids both conditions hold,
        // and `enabled` alone decides.
        const bool available = (id != kImageLibrary || HasRunner(MenuDialog::ImageLibrary)) &&
                               (id != kClipManager || HasRunner(MenuDialog::ClipManager));
        if (enabled && available)
            b->ShowEnabled();
        else
            b->ShowDisabled();
    }
}

// The runner does not return until its dialog closes, and messages may reach the menu meanwhile.
// The flag turns away a second request during that time, for the other dialog as well.
void CMainMenuScreen::RunDialog(MenuDialog dialog)
{
    auto it = Runners().find(dialog);
    if (it == Runners().end() || !it->second || m_dialogRunning)
        return;
    m_dialogRunning = true;
    it->second(this);
    m_dialogRunning = false;
}

void CMainMenuScreen::OnButtonClicked(int id)
{
    switch (id) {
    case kNewCard:
        // The popup's own way back opens it by a posted click; never a second one.
        if (m_popup)
            return;
        m_popup = std::make_unique<CCardKindPopup>();
        // The pointer is set before the popup is created, so GetPopup already finds it while its
        // window is being built.
        m_popup->Create(this);
        ShowMenuButtons(false);
        break;
    case kOpenSaved: PostToOwner(WM_STAGE_SWITCH, STAGE_OPEN_SAVED, 0); break;
    case kImageLibrary: RunDialog(MenuDialog::ImageLibrary); break;
    case kClipManager: RunDialog(MenuDialog::ClipManager); break;
    case kPrintWizard: PostToOwner(WM_STAGE_SWITCH, STAGE_PRINT_WIZARD, 0); break;
    case kQuit: PostToOwner(WM_STAGE_SWITCH, STAGE_QUIT, 0); break;
    default: break;
    }
}

// The popup only reports and its owner acts. Cancelling destroys it, which lets a later click open
// a new one. After a choice it stays up with the menu buttons disabled, so nothing but Quit can be
// started before the owner switches screens.
void CMainMenuScreen::OnChildNotify(WPARAM code)
{
    if (code == NOTIFY_KIND_CANCELLED) {
        m_popup.reset();
        ShowMenuButtons(true);
    } else if (code == NOTIFY_KIND_CHOSEN) {
        PostToOwner(WM_STAGE_SWITCH, STAGE_TEMPLATES, 0);
    }
}

void CMainMenuScreen::OnPageCommand(WPARAM code)
{
    if (code == PAGE_CMD_OPEN_KIND_POPUP)
        PostMessage(WM_BUTTON_CLICKED, kNewCard, 0);
}

LRESULT CMainMenuScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHILD_NOTIFY: OnChildNotify(wParam); return 0;
    case WM_PAGE_COMMAND: OnPageCommand(wParam); return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
