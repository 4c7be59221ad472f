/*
 * Opens drawing contexts on a window's backing image, which reaches the screen through the
 * widget's next paint.
 */
#include "platform/window/DCs.h"

#include <QPainter>
#include <QWidget>

#include "platform/window/Wnd.h"

namespace {
DeviceCaps ScreenCaps(const QImage& image)
{
    DeviceCaps caps;
    caps.horzRes = image.width();
    caps.vertRes = image.height();
    caps.bitsPixel = 24;
    return caps;
}
}  // namespace

CPaintDC::CPaintDC(CWnd* wnd)
    : CDC(&wnd->BackingStore())
{
    SetCaps(ScreenCaps(wnd->BackingStore()));
    QRect bounds = wnd->m_paintRegion.boundingRect();
    // QRect's right and bottom are inclusive: left 0 and width 10 give right 9, so 1 is added for
    // the RECT.
    m_rcPaint = RECT { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
    if (!wnd->m_paintRegion.isEmpty())
        m_painter->setClipRegion(wnd->m_paintRegion);
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* wnd)
    : CDC(&wnd->BackingStore())
    , m_wnd(wnd)
{
    SetCaps(ScreenCaps(wnd->BackingStore()));
}

CClientDC::~CClientDC()
{
    // The painter has to finish with the image before the repaint is requested.
    m_ownedPainter.reset();
    m_painter = nullptr;
    if (QWidget* w = m_wnd->GetSafeWidget())
        w->update();
}
