// Step 3 of the card editor: the decoration frames installed as ".dfs"
// thumbnails, six at a time in two columns of three, scrolled a column at a
// time; the chosen one is put over the whole card in the card's orientation
// (its "h" or "v" ".dfr" body), or the card's frame is removed. The list is
// read from the folder each time the page is built.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "screens/editor/StepPage.h"
#include "screens/editor/Step3Layout.h"

class CCardDocument;

class CFrameStepPage : public CStepPage {
public:
    CFrameStepPage();
    ~CFrameStepPage() override;

    bool Create(CWnd* editor, CCardDocument* document) override;

    int GetCount() const { return m_count; }
    int GetFirst() const { return m_first; }
    int GetSelectedCell() const { return m_selected; }
    const std::string& GetThumbnailName(int entry) const { return m_thumbnailNames[static_cast<size_t>(entry)]; }
    const std::string& GetFrameName(int entry) const { return m_frameNames[static_cast<size_t>(entry)]; }
    // The entry a cell shows, or -1 when it shows none.
    int EntryOfCell(int cell) const;
    CPictureButton& GetButton(int tableIndex) { return m_buttons[static_cast<size_t>(tableIndex)]; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void ListFrames();
    void BuildFrameNames();
    void LoadThumbnails();
    void OnPaint();
    void OnButtonClicked(int id);
    void OnLButtonDown(POINT point);
    void OnLButtonDblClk(POINT point);
    void ApplyFrame(int cell);
    int CellAt(POINT point) const;
    void RedrawCell(int cell);

    int m_count { 0 };
    int m_first { 0 };
    int m_selected { 0 };
    std::vector<std::string> m_thumbnailNames;  // at most 99, sorted without regard to case
    std::vector<std::string> m_frameNames;      // base + "h" or "v" + ".dfr", or empty
    std::array<CDibImage, step3_layout::kMaxFrames> m_thumbnails;
    CCardDocument* m_document { nullptr };
    std::array<CPictureButton, step3_layout::kButtons.size()> m_buttons;
};
