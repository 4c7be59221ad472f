// The crop dialog of the photo page: the crop tool on the photo of one slot
// and three buttons: crop (the selection becomes the photo's crop on the
// card), start over (the selection back on the current crop) and cancel.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"
#include "document/PhotoTrimTool.h"
#include "screens/step2/PhotoTrimLayout.h"

class CCardDocument;

class CTrimDialog : public CScreenDialog {
public:
    CTrimDialog(CWnd* owner, CCardDocument* document, int slot);
    ~CTrimDialog() override;

    CPhotoTrimTool& GetTool() { return m_tool; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);

    CCardDocument* m_document;
    int m_slot;
    CPhotoTrimTool m_tool;
    std::array<CPictureButton, photo_trim_layout::kButtons.size()> m_buttons;
};
