// Base of the three preview dialogs (a template with one text set or a choice
// of two, and a saved card): a captioned screen dialog cut from (0, 0)-(425,
// 460) of its picture, its buttons from the strips below, and the large
// preview that it loads 100 ms after it opened, so the box shows at once.
#pragma once

#include <array>
#include <span>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"
#include "app/layouts/ScreenButton.h"

class CPreviewDialog : public CScreenDialog {
public:
    CPreviewDialog(CWnd* owner, const char* picture, std::span<const ScreenButton> buttons);
    ~CPreviewDialog() override;

    CPictureButton* GetButton(int id);
    const CDibImage& GetPreview() const { return m_preview; }
    POINT GetPreviewAt() const { return m_previewAt; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    // Fills the preview and its place (by the entry's orientation).
    virtual void LoadPreview(CDibImage& preview, POINT& at) = 0;
    // OK (1280) ends with IDOK, cancel (1281) with IDCANCEL.
    virtual void OnButtonClicked(int id);

private:
    void OnTimer();
    void OnPaint();

    std::span<const ScreenButton> m_table;
    std::array<CPictureButton, 3> m_buttons;
    CDibImage m_preview;
    POINT m_previewAt { 0, 0 };
};
