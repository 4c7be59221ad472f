// The job blocks the thread inside the timer handler, so progress is drawn on
// the backing store and shown at once (a queued repaint would wait for the job).
#include "app/WaitDialog.h"

#include <QWidget>

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "app/layouts/FrameworkArt.h"
#include "platform/window/DCs.h"

namespace {
constexpr UINT_PTR kStartTimer = 1;
}

CWaitDialog::CWaitDialog(CWnd* owner, WaitJobProc job, void* data)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(wait_layout::kPicture),
                    wait_layout::kFace, false)
    , m_job(job)
    , m_jobData(data)
{
}

CWaitDialog::~CWaitDialog()
{
    m_cell.Free();
}

void CWaitDialog::CreateControls()
{
    using namespace wait_layout;
    CDibImage picture;
    LoadPictureOrStandIn(picture, &framework_art::WaitPicture);
    m_cell.Allocate(kCell.right - kCell.left, kCell.bottom - kCell.top, 24);
    m_cell.CopyFromRect(picture.GetPackedDib(), kCell);
    if (m_job)
        SetTimer(kStartTimer, kStartDelayMs);
}

void CWaitDialog::DrawProgress(CDC* dc)
{
    using namespace wait_layout;
    for (unsigned int i = 0; i < m_cellsShown && i < static_cast<unsigned int>(kCellCount); ++i)
        m_cell.Draw(dc, kFirstCellAt.x + kCellStep * static_cast<int>(i), kFirstCellAt.y);
}

void CWaitDialog::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    DrawProgress(&dc);
}

void CWaitDialog::OnTimer(UINT_PTR id)
{
    if (id != kStartTimer)
        return;
    KillTimer(kStartTimer);
    SetCursorShape(CursorShape::Wait);
    // The window may not have been painted yet: the job keeps the thread from it.
    if (QWidget* widget = GetSafeWidget())
        widget->repaint();
    const int result = m_job(this, m_jobData);
    EndDialog(result);
    SetCursorShape(CursorShape::Arrow);
}

LRESULT CWaitDialog::OnProgress(WPARAM percent)
{
    SetCursorShape(CursorShape::Wait);
    // A negative report (the camera's event can give one) shows no progress rather than all of it.
    const unsigned int cells = static_cast<LPARAM>(percent) < 0 ? 0u : static_cast<unsigned int>(percent / 5);
    if (cells == m_cellsShown)
        return 0;
    m_cellsShown = cells;
    {
        // Over what is there: fewer cells leave the earlier ones until the next full repaint.
        CClientDC dc(this);
        DrawProgress(&dc);
    }
    if (QWidget* widget = GetSafeWidget())
        widget->repaint();
    return 0;
}

LRESULT CWaitDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_WAIT_PROGRESS:
        return OnProgress(wParam);
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
