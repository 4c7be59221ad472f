/*
 * Keeps the highlight flag and repaints through a client DC, or only sets the flag while no window
 * exists.
 */
#include "screens/parts/ListCell.h"

#include "platform/window/DCs.h"

void CListCell::Highlight()
{
    m_highlighted = true;
    Redraw();
}

void CListCell::Unhighlight()
{
    m_highlighted = false;
    Redraw();
}

void CListCell::Redraw()
{
    if (!IsWindow())
        return;
    CClientDC dc(this);
    DrawBackground(&dc);
}
