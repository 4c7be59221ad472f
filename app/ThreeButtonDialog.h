// A three-button picture dialog that nothing in the program opens. Its pictures
// are named by bare file names, not through the data folders.
#pragma once

#include <array>

#include "app/PictureButton.h"
#include "app/ScreenDialog.h"

class CIchDialog : public CScreenDialog {
public:
    explicit CIchDialog(CWnd* owner);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    std::array<CPictureButton, 3> m_buttons;  // ids 1280, 1281, 1282
};
