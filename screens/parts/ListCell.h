// Base of the thumbnail cells of the lists: a piece of the screen's
// background that shows an entry and, while it is the selection, red behind
// its thumbnail. Highlighting draws at once.
#pragma once

#include "app/PictureWnd.h"
#include "screens/parts/ScreenParts.h"

class CListCell : public CPictureWnd {
public:
    void Highlight();
    void Unhighlight();
    bool IsHighlighted() const { return m_highlighted; }

protected:
    void Redraw();

    bool m_highlighted { false };
};

// Takes the highlight off every cell that has it.
template <class Cells>
void UnhighlightAll(Cells& cells)
{
    for (auto& cell : cells) {
        if (cell.IsHighlighted())
            cell.Unhighlight();
    }
}

// Base of the two list screens: the catalogue's entries a page at a time,
// with the selection, read once the catalogue has been scanned.
class CListScreen : public CPictureWnd {
public:
    const PagedSelection& GetSelection() const { return m_list; }
    bool IsScanned() const { return m_scanned; }
    int GetPageCount() const { return m_list.PageCount(); }
    int GetCurrentPage() const { return m_list.CurrentPage(); }

protected:
    explicit CListScreen(int perPage) { m_list.perPage = perPage; }

    PagedSelection m_list;
    bool m_scanned { false };  // the catalogue was read: digits shown
};
