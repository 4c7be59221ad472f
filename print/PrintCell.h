// One saved card of the arrange panel: its thumbnail, upright or on its side as
// the card is, with a red border while selected. It tells the panel about
// clicks and double clicks only while it shows a card.
#pragma once

#include "app/PictureWnd.h"

class CSavedCardCatalog;

class CPrintCardCell : public CPictureWnd {
public:
    CPrintCardCell() = default;
    ~CPrintCardCell() override;

    // The cell's background is `source` of the panel's picture; `index` 0-3 is
    // what it reports in WM_CELL_CLICK.
    bool Create(CWnd* owner, const CDibImage& panelPicture, POINT position, const RECT& source,
                CSavedCardCatalog* catalog, int index);

    // Shows catalogue entry `card` (nothing when it cannot be read).
    void Load(int card);
    void Clear();
    void Select();
    void Unselect();

    bool HasPicture() const { return m_hasPicture; }
    bool IsSelected() const { return m_selected; }
    // 0 landscape, 1 portrait (any non-zero orientation of the card's header).
    int GetOrientation() const { return m_orientation; }
    const CDibImage& GetThumbnail() const { return m_thumbnail; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawBackground(CDC* dc) override;

private:
    void Redraw();

    bool m_hasPicture { false };
    bool m_selected { false };
    int m_index { 0 };
    int m_orientation { 0 };
    CDibImage m_thumbnail;
    CSavedCardCatalog* m_catalog { nullptr };
};
