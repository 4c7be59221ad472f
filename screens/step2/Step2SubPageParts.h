// Pieces the text, clip art and drawing pages of step 2 share: the page built
// from the face of its own picture at the container's sub-page place (the
// whole picture at hand while the controls are cut from it), and the colour
// box with its sixteen swatches as hot areas over the face.
#pragma once

#include <array>

#include "app/CardPaths.h"
#include "app/PictureButton.h"
#include "screens/step2/Step2Container.h"
#include "screens/step2/Step2PageLayout.h"

class CStep2PictureSubPage : public CStep2SubPage {
protected:
    // The window from the face of `picture` (its strips in m_strips during CreateControls).
    bool CreateFromPicture(CWnd* owner, CCardDocument* document, const char* picture)
    {
        if (!document)
            return false;
        m_document = document;
        CDibImage whole;
        whole.Load(DataPaths().GetScreenPicturePath(picture));
        m_strips = whole.GetPackedDib();
        const bool created = CreateFromDibRect(owner, m_strips, step2_layout::kSubPageAt, step2_page::kPageFace);
        m_strips = nullptr;
        return created;
    }

    CCardDocument* m_document { nullptr };
    const PackedDib* m_strips { nullptr };  // the page's picture while the page is created
};

// The colour box (a hot area reporting value 0) and the swatches i = 0..15
// (ids firstSwatchId + i, one value), with the page's own copy of the colours.
class CSwatchBox {
public:
    void Create(CWnd* owner, POINT box, int boxId, int firstSwatchId, int swatchValue)
    {
        m_firstSwatchId = firstSwatchId;
        m_box.CreateHotArea(owner, boxId, 0, step2_page::ColourBoxRect(box), 0);
        for (int i = 0; i < step2_page::kSwatchCount; ++i)
            m_swatches[static_cast<size_t>(i)].CreateHotArea(owner, firstSwatchId + i, 0,
                                                             step2_page::SwatchRect(box, i), swatchValue);
        m_colours = step2_page::kSwatchColours;
    }

    CPictureButton* Find(int id)
    {
        if (id == m_box.GetId())
            return &m_box;
        return IsSwatch(id) ? &m_swatches[static_cast<size_t>(id - m_firstSwatchId)] : nullptr;
    }
    bool IsSwatch(int id) const { return id >= m_firstSwatchId && id < m_firstSwatchId + step2_page::kSwatchCount; }
    COLORREF ColourOf(int id) const { return m_colours[static_cast<size_t>(id - m_firstSwatchId)]; }
    COLORREF First() const { return m_colours[0]; }

private:
    int m_firstSwatchId { 0 };
    CPictureButton m_box;
    std::array<CPictureButton, step2_page::kSwatchCount> m_swatches;
    std::array<COLORREF, step2_page::kSwatchCount> m_colours {};
};
