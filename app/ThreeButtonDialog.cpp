/*
 * Shows a face with three picture buttons cut from one picture. CreateControls gives them
 * consecutive ids, and WindowProc goes by these ids to tell which click closes the dialog.
 */
#include "app/ThreeButtonDialog.h"

#include "app/Messages.h"
#include "app/layouts/PictureCut.h"
#include "platform/dialogs/MessageBox.h"

namespace {
constexpr const char* kFacePicture = "ich_bas";
constexpr const char* kButtonPicture = "ich_bot";
constexpr RECT kFace = MakeRect(0, 0, 366, 446);
constexpr int kFirstId = 1280;
constexpr int kCloseId = 1282;
constexpr POINT kButtonAt[3] = { { 47, 169 }, { 47, 252 }, { 47, 337 } };
// The standard flag adds no latched or disabled frame, so each 564-pixel strip holds two frames of
// 282 x 70.
constexpr RECT kStrips[3] = { MakeRect(0, 0, 564, 70), MakeRect(0, 70, 564, 70), MakeRect(0, 140, 564, 70) };
}  // namespace

CIchDialog::CIchDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, kFacePicture, kFace, false)
{
}

void CIchDialog::CreateControls()
{
    CDibImage picture;
    picture.Load(kButtonPicture);
    for (int i = 0; i < 3; ++i)
        m_buttons[static_cast<size_t>(i)].CreateFromStrip(this, kFirstId + i, BTN_FLAG_STANDARD, kButtonAt[i],
                                                          picture.GetPackedDib(), kStrips[i], 0);
}

LRESULT CIchDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        // Only the third button, 1280 + 2, ends the dialog; clicks on the other two are consumed
        // without effect.
        if (static_cast<int>(wParam) == kCloseId)
            EndDialog(IDOK);
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
