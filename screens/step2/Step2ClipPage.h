// The clip art page of step 2: puts the user's own clips into the card's clip
// rows 7 to 9. A radio picks the row; the clip picker chooses the clip; the
// page also removes a row's clip and restores all three rows from the card's
// source file.
#pragma once

#include "screens/step2/Step2SubPageParts.h"
#include "screens/parts/ButtonGroup.h"

class CCardDocument;

class CClipArtPage : public CStep2PictureSubPage {
public:
    CClipArtPage() = default;
    ~CClipArtPage() override;

    // The page at its place in `owner` (the step-2 container); the document outlives it.
    bool Create(CWnd* owner, CCardDocument* document) override;

    int GetCurrentRow() const { return m_row; }
    CPictureButton* FindButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void OnButtonClicked(int id);
    void OnButtonLatched(int id);
    void OnPageCommand(int row);
    void ChooseClip();
    void DeleteClip();
    void RestoreClips();
    bool RowHoldsClip(int row) const;

    int m_row { 7 };                        // current clip row, 7..9
    CButtonGroup<3> m_rowButtons;
    CButtonGroup<3> m_plainButtons;
};

// Makes this page the clip art page of the step-2 container.
void RegisterClipArtPage();
