// The photo-frame dialog of the photo page: the installed photo frames as
// thumbnails, nine to a page, a frame tool showing the photo of one slot, and
// buttons to try the selected frame on, take it off, turn pages, confirm or
// cancel. A frame is a ".pfs" thumbnail in the thumbnail folder with a ".pfm"
// mask and a ".pfr" frame picture of the same base name in the body folder.
#pragma once

#include <array>
#include <string>

#include "app/DibImage.h"
#include "app/PictureButton.h"
#include "app/ScreenDialog.h"
#include "document/PhotoFrameTool.h"
#include "screens/parts/ScreenParts.h"
#include "screens/step2/PhotoFrameLayout.h"

class CCardDocument;

class CPhotoFrameDialog : public CScreenDialog {
public:
    struct Frame {
        std::string thumbnail;  // file name with ".pfs"
        std::string mask;       // base + ".pfm", empty when there is none
        std::string frame;      // base + ".pfr", empty when there is none
        CDibImage picture;
    };

    CPhotoFrameDialog(CWnd* owner, CCardDocument* document, int slot);
    ~CPhotoFrameDialog() override;

    int GetFrameCount() const { return m_list.count; }
    const Frame& GetFrame(int index) const { return m_frames[static_cast<size_t>(index)]; }
    int GetFirst() const { return m_list.first; }
    int GetSelectedCell() const { return m_list.cell; }
    CPhotoFrameTool& GetTool() { return m_tool; }
    CPictureButton* GetButton(int id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;

private:
    void ListFrames();
    void FindMasksAndFrames();
    void LoadThumbnails();
    void OnTimer(UINT_PTR id);
    void OnButtonClicked(int id);
    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    // The cell at (x, y) that shows an entry, or -1.
    int CellAt(int x, int y) const;
    void PreviewSelected();
    void DrawSelection(CDC* dc);
    void DrawThumbnails(CDC* dc);

    CCardDocument* m_document;
    int m_slot;
    std::array<Frame, photo_frame_layout::kMaxFrames> m_frames;  // the first m_list.count are listed
    PagedSelection m_list { photo_frame_layout::kCellsPerPage };
    CPhotoFrameTool m_tool;
    std::array<CPictureButton, photo_frame_layout::kButtons.size()> m_buttons;
};
