// The one top-level window: fixed size around an 800-pixel working area, grey,
// holding at most one top-level screen. Screens change only through the posted
// WM_STAGE_SWITCH, so the screen that asks has returned before it is deleted.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/Wnd.h"

class CMainFrame;

// The five top-level screens the frame holds, one slot each.
enum class ScreenSlot { MainMenu, Templates, CardEditor, OpenSaved, PrintWizard, Count };

// Creates the screen of a slot with the frame as owner and the stage's argument.
using ScreenFactory = std::function<std::unique_ptr<CWnd>(CMainFrame* frame, LPARAM argument)>;

class CMainFrame : public CWnd {
public:
    static constexpr const char* kTitlePrefix = "VELIN Print Pathmaker Foliant Ver ";

    // Computes the frame from the recorded screen size, creates the window and
    // posts the first stage switch.
    CMainFrame(int recordedScreenWidth, int recordedScreenHeight, const std::string& versionText);
    ~CMainFrame() override;

    // The screens' classes; until a screen is built for a slot, an empty screen stands in.
    static void SetScreenFactory(ScreenSlot slot, ScreenFactory factory);

    CWnd* Screen(ScreenSlot slot) const { return m_screens[static_cast<int>(slot)].get(); }
    int WindowX() const { return m_windowX; }
    int WindowY() const { return m_windowY; }
    int WindowWidth() const { return m_windowWidth; }
    int WindowHeight() const { return m_windowHeight; }
    DWORD FrameStyle() const { return m_style; }

    void ClearScreens();
    void DestroyScreens();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The frame deletes itself once its window is gone, as frame windows do.
    void PostNcDestroy() override;

private:
    LRESULT OnSwitchScreen(WPARAM stage, LPARAM argument);
    void OnClose();
    void OnPaint();
    void CreateScreen(ScreenSlot slot, LPARAM argument);

    int m_windowWidth { 0 };
    int m_windowHeight { 0 };
    int m_windowX { 0 };
    int m_windowY { 0 };
    DWORD m_style { 0 };
    bool m_inDestructor { false };
    std::array<std::unique_ptr<CWnd>, static_cast<int>(ScreenSlot::Count)> m_screens;
};
