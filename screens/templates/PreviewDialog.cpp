/*
 * Shows a dialog's face and buttons first and its large picture a moment later. CreateControls
 * starts a timer; its first tick has the derived class fill m_preview and m_previewAt through
 * LoadPreview, then invalidates the preview area. OnPaint draws the background each time and adds
 * the preview once it holds a 24-bit picture.
 */
#include "screens/templates/PreviewDialog.h"

#include <algorithm>

#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/DCs.h"
#include "screens/parts/ScreenParts.h"
#include "screens/templates/TemplateLayout.h"

namespace {
constexpr UINT_PTR kPreviewTimer = 1;
}

// At most 3 entries are used, the size of m_buttons. The span is only a view, so the table must
// outlive the dialog.
CPreviewDialog::CPreviewDialog(CWnd* owner, const char* picture, std::span<const ScreenButton> buttons)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, ScreenPicturePath(picture), template_layout::kZoomFace, false)
    , m_table(buttons.first(std::min(buttons.size(), m_buttons.size())))
{
}

CPreviewDialog::~CPreviewDialog()
{
    m_preview.Free();
}

CPictureButton* CPreviewDialog::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CPreviewDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    CreateButtons(this, m_table, m_buttons, picture);
    SetTimer(kPreviewTimer, template_layout::kPreviewTimerMs);
}

void CPreviewDialog::OnButtonClicked(int id)
{
    if (id == template_layout::kZoomOk)
        EndDialog(IDOK);
    else if (id == template_layout::kZoomCancel)
        EndDialog(IDCANCEL);
}

void CPreviewDialog::OnTimer()
{
    // Stopped before the load, so the preview is loaded once.
    KillTimer(kPreviewTimer);
    LoadPreview(m_preview, m_previewAt);
    const RECT area = template_layout::kPreviewArea;
    InvalidateRect(&area);
}

void CPreviewDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    if (m_preview.IsPicture24())
        m_preview.DrawAt(&dc, m_previewAt);
}

LRESULT CPreviewDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_TIMER:
        if (wParam == kPreviewTimer)
            OnTimer();
        return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
