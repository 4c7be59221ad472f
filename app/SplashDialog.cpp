/*
 * Shows the logo as a modal dialog that a timer ends, then reports a low colour depth.
 * CreateControls starts the timer, and WindowProc ends the dialog on its message and leaves the
 * others to the base class.
 */
#include "app/SplashDialog.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/layouts/SplashLayout.h"
#include "platform/dialogs/MessageBox.h"

namespace {
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kLowColourError = 9;
}  // namespace

CSplashDialog::CSplashDialog(CWnd* owner, bool noCaption)
    : CScreenDialog(IDD_SCREEN_NOCAPTION, owner, DataPaths().GetScreenPicturePath(splash_layout::kPicture),
                    splash_layout::kFace, noCaption)
{
}

void CSplashDialog::CreateControls()
{
    SetTimer(kCloseTimer, splash_layout::kShowMs);
}

LRESULT CSplashDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kCloseTimer) {
        // A timer repeats until it is killed, so it is stopped before the dialog ends.
        KillTimer(kCloseTimer);
        // The dialog's own OK handler does nothing; the timer ends it directly.
        EndDialog(IDOK);
        return 0;
    }
    return CScreenDialog::WindowProc(message, wParam, lParam);
}

int DisplayColourBits()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the result is 24, which raises no error in ShowStartupPictures.
    return screen ? screen->depth() : 24;
}

void ShowStartupPictures(int colourBits)
{
    {
        CSplashDialog logo(nullptr, true);
        logo.DoModal();
    }
    if (colourBits < 16)
        ShowError(nullptr, kLowColourError);
}
