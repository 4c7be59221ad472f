// The logo shown at start-up: it closes itself two seconds after it opens.
#pragma once

#include "app/ScreenDialog.h"

class CSplashDialog : public CScreenDialog {
public:
    CSplashDialog(CWnd* owner, bool noCaption);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
};

// Bits per pixel of the display (layers x bits of the primary screen).
int DisplayColourBits();
// The start-up pictures in their order: the logo, then error 9 when the display
// has fewer than 16 bits per pixel.
void ShowStartupPictures(int colourBits);
