// The editor of one stored user clip: the clip canvas (200 x 200 over a
// checkerboard) where the fill or replace-colour tool makes parts of the clip
// transparent within a tolerance, undo, make opaque, invert, save back to the
// clip's file and close. Closing does not save; the caller rebuilds the clip's
// thumbnail from the file afterwards.
#pragma once

#include <string>

#include "app/PictureSlider.h"
#include "app/ScreenDialog.h"
#include "screens/parts/ButtonGroup.h"
#include "document/UserClipCanvas.h"

class CClipEditDialog : public CScreenDialog {
public:
    // `clipName` is the clip's file name in the user-clip folder.
    CClipEditDialog(CWnd* owner, const char* clipName);
    ~CClipEditDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CUserClipCanvas& GetCanvas() { return m_canvas; }
    CPictureSlider& GetSlider() { return m_slider; }
    int GetTool() const { return m_tool; }
    CPictureButton* FindButton(int id) { return m_buttons.Find(id); }

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnSliderChanged(int slider, int value);

    std::string m_clipName;                   // at most 259 bytes
    CUserClipCanvas m_canvas;
    CPictureSlider m_slider;                  // tolerance, slider 1
    int m_tool { 0 };                         // 0 fill, 1 replace colour
    CButtonGroup<7> m_buttons;
};
