// Device contexts on a window's backing store.
#pragma once

#include "platform/gdi/DC.h"

class CWnd;

// Inside WM_PAINT: clipped to the region being painted.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    RECT m_rcPaint {};  // bounding rectangle of the region being painted
};

// At any time; what is drawn shows at once.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    CWnd* m_wnd;
};
