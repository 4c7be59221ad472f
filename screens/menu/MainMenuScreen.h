// The main menu (stages 0 and 5): a new card through the card-kind popup,
// opening a saved card, the stored-image library, the user's clips and
// phrases, the print wizard and quitting. The popup is a pane laid over the
// menu in which one of the two card kinds is picked for the template screen.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "app/PictureButton.h"
#include "app/PictureWnd.h"

class CCardKindPopup : public CPictureWnd {
public:
    CCardKindPopup() = default;
    ~CCardKindPopup() override;

    // A child pane of `owner` at its place in the menu.
    bool Create(CWnd* owner);

    int GetSelectedKind() const { return m_selectedKind; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnButtonDblClk(int id);
    void Choose();

    int m_selectedKind { 0 };
    std::array<CPictureButton, 4> m_buttons;  // OK 1280, cancel 1281, kinds 1282 and 1283
    bool m_chosen { false };                  // a kind went to the menu: deaf from then on
};

class CMainMenuScreen : public CPictureWnd {
public:
    // The two modal dialogs the menu opens; they belong to other screens and
    // plug in here. A button whose dialog is not there is shown disabled.
    enum class MenuDialog { ImageLibrary, ClipManager };
    using DialogRunner = std::function<void(CWnd* owner)>;
    static void SetDialogRunner(MenuDialog dialog, DialogRunner runner);

    CMainMenuScreen() = default;
    ~CMainMenuScreen() override;

    bool Create(CWnd* owner);

    CCardKindPopup* GetPopup() const { return m_popup.get(); }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnChildNotify(WPARAM code);
    void OnPageCommand(WPARAM code);
    void ShowMenuButtons(bool enabled);
    void RunDialog(MenuDialog dialog);

    bool m_dialogRunning { false };           // a library or manager dialog runs nested
    std::unique_ptr<CCardKindPopup> m_popup;  // null when closed
    std::array<CPictureButton, 6> m_buttons;  // 1280..1284, 1381
};
