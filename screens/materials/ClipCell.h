// One 84 x 84 cell of the user clip lists (the clip picker and the user
// materials manager): its background cut from the dialog's picture, the clip's
// 80 x 80 thumbnail at (2, 2) over a checkerboard, and a red frame when it is
// chosen. Only a cell that shows a thumbnail tells its owner about clicks
// (WM_CELL_CLICK with CELL_CLICK or CELL_DBLCLK and the cell's index).
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/DibImage.h"
#include "app/PictureWnd.h"
#include "document/UserClipCanvas.h"

class CClipCell : public CPictureWnd {
public:
    CClipCell() = default;
    ~CClipCell() override;

    // The cell at `position` in `owner`, its background `source` of `picture`
    // (the owner's whole picture; the block stays the caller's).
    bool Create(CWnd* owner, const PackedDib* picture, POINT position, const RECT& source, int index);

    void Select();
    void Unselect();

    // The thumbnail of the clip file `clipName` in the user-clip folder; an
    // empty or unreadable name leaves the cell empty. True when it shows one.
    bool LoadThumbnail(CUserClipThumbnailer& thumbnailer, const char* clipName);
    // Writes `picture` (a library block, taken over) as a new clip file named
    // after the local time and appends it to the settings' clip list; the cell
    // shows its thumbnail. False, nothing listed, when the file could not be
    // written.
    bool NewClip(CUserClipThumbnailer& thumbnailer, PackedDib* picture);
    // Deletes the clip of this cell's index: its file and its list entry.
    void DeleteClip();

    int GetIndex() const { return m_index; }
    bool HasThumbnail() const { return m_hasThumbnail; }
    bool IsHighlighted() const { return m_highlighted; }

    // The name a clip made now gets: "uc" + the local time to the second +
    // ".clp", with "_2", "_3", ... before the extension while that name is
    // listed already or its file exists, so two clips never share a file.
    static std::string NewClipName();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DrawBackground(CDC* dc) override;

private:
    void ClearThumbnail();

    int m_index { 0 };             // entry of the clip list
    CDibImage m_thumbnail;         // 80 x 80, 24 bits, or empty
    bool m_hasThumbnail { false };
    bool m_highlighted { false };
};

// The picture of a new clip: runs the image-source dialog, in the mode where
// the user chooses the source, with `owner`. Returns the picture (a block of
// the process heap, laid out as CDibImage lays its blocks out, which the
// caller takes over) or null when the user cancelled. By default the
// image-source dialog; an empty function puts it back.
using ClipPictureSource = std::function<PackedDib*(CWnd* owner)>;
void SetClipPictureSource(ClipPictureSource source);

// The ten clip cells of a clip list dialog with the thumbnailer they share and
// the chosen cell, and what both list dialogs do with them: reload, choose,
// add, delete and edit a clip.
class CClipCellList {
public:
    static constexpr int kCells = 10;

    // The cells at their places in `owner`, their backgrounds cut from `picture`.
    void Create(CWnd* owner, const PackedDib* picture);

    // The thumbnails are read shortly after the dialog shows (a one-shot timer
    // of the owner), so it opens at once; OnTimer reads them when it fires.
    void StartLoading(CWnd* owner);
    void OnTimer(CWnd* owner, UINT_PTR id);
    // Every cell shows the thumbnail of its clip list entry (wait cursor meanwhile).
    void ReloadThumbnails();
    // Cell 0 chosen, highlighted when a clip exists.
    void ChooseFirst();
    // The chosen cell loses its highlight; `index` is chosen and highlighted.
    void Choose(int index);
    // A cell's WM_CELL_CLICK: the cell is chosen; true for a double click.
    bool OnCellClick(WPARAM code, int index);
    int GetChosen() const { return m_chosen; }
    // The clip list entry of the chosen cell (empty when there is none).
    const char* GetChosenName() const;

    // New clip: error 26 with ten clips; else the picture source runs and its
    // picture becomes a clip in the next cell, which is then chosen. A clip
    // that cannot be written brings error 18. Queued mouse input is dropped
    // afterwards unless the list was full.
    void AddClip(CWnd* owner);
    // With clips: question 6, and on answer 0 the chosen clip's file and entry
    // go; the chosen cell stays where it was unless that is past the end.
    void DeleteChosen(CWnd* owner);
    // With clips: the clip editor on the chosen clip, then its thumbnail again.
    void EditChosen(CWnd* owner);

    CClipCell& Cell(int i) { return m_cells[static_cast<size_t>(i)]; }
    CUserClipThumbnailer& Thumbnailer() { return m_thumbnailer; }

private:
    CUserClipThumbnailer m_thumbnailer;
    std::array<CClipCell, kCells> m_cells;
    int m_chosen { 0 };
};
