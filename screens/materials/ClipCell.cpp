/*
 * Runs the ten cells of a user clip list: it reads their thumbnails, moves the highlight, and
 * adds, deletes and edits clips. A cell's index is also its entry in the settings' clip list, so
 * the thumbnails are reloaded whenever that list changes. The owner window has to pass its timer
 * to OnTimer and the cells' click messages to OnCellClick. Loading a thumbnail drops the cell's
 * highlight, so selecting always comes after loading.
 */
#include "screens/materials/ClipCell.h"

#include <cstdio>
#include <strings.h>

#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/UserClipCanvas.h"
#include "imaging/GvLibBase.h"
#include "platform/gdi/DC.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "platform/dialogs/MessageBox.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/materials/UserClipEditor.h"
#include "screens/materials/ClipListLayout.h"

namespace {

constexpr COLORREF kHighlight = 0x0000FF;
constexpr int kDeleteClipQuestion = 6;
constexpr int kListFullError = 26;
constexpr int kSaveFailedError = 18;  // "The operation failed."
constexpr UINT_PTR kLoadTimer = 1;
constexpr UINT kLoadDelay = 100;

// The image-source dialog, where the user chooses file, camera or scanner.
PackedDib* PictureFromImageSource(CWnd* owner)
{
    CImageSourceDialog dialog(owner, IMAGE_SOURCE_CHOOSE);
    return dialog.DoModal() == IDOK ? dialog.GetPicture() : nullptr;
}

ClipPictureSource& PictureSource()
{
    // One source shared by SetClipPictureSource and AddClip, set to the dialog on first use.
    static ClipPictureSource source = PictureFromImageSource;
    return source;
}

CCardSettings& Settings() { return theApp().settings; }

// The wait cursor while it lives.
struct WaitCursor {
    // Instances do not count nesting: when an inner one ends, the arrow returns even if an outer
    // one still lives. Slow work should therefore not follow ReloadThumbnails in the same scope.
    WaitCursor() { SetCursorShape(CursorShape::Wait); }
    ~WaitCursor() { SetCursorShape(CursorShape::Arrow); }
};

// Ignores case, so names differing only in case count as the same clip.
bool IsListed(const CCardSettings& settings, const std::string& name)
{
    for (int i = 0; i < settings.GetUserClipCount(); ++i)
        if (strcasecmp(settings.GetUserClipName(i), name.c_str()) == 0)
            return true;
    return false;
}

}  // namespace

CClipCell::~CClipCell()
{
    m_thumbnail.Free();
}

bool CClipCell::Create(CWnd* owner, const PackedDib* picture, POINT position, const RECT& source, int index)
{
    m_index = index;
    return CreateFromDibRect(owner, picture, position, source);
}

void CClipCell::Select()
{
    m_highlighted = true;
    Invalidate();
}

void CClipCell::Unselect()
{
    m_highlighted = false;
    Invalidate();
}

// Drops the highlight together with the picture and does not repaint; LoadThumbnail invalidates
// the cell once it is done.
void CClipCell::ClearThumbnail()
{
    m_hasThumbnail = false;
    m_highlighted = false;
    m_thumbnail.Free();
}

bool CClipCell::LoadThumbnail(CUserClipThumbnailer& thumbnailer, const char* clipName)
{
    ClearThumbnail();
    if (clipName && *clipName) {
        const std::string path = DataPaths().GetUserClipFile(clipName);
        if (PackedDib* block = thumbnailer.MakeThumbnail(path.c_str())) {
            m_hasThumbnail = m_thumbnail.Allocate(block->biWidth, block->biHeight, 24);
            // The pixels are copied before the thumbnailer's block is freed, so the cell depends
            // only on its own bitmap.
            m_thumbnail.CopyFromDib(block);
            CGvLibBase::Free(block);
        }
    }
    Invalidate();
    return m_hasThumbnail;
}

std::string CClipCell::NewClipName()
{
    const SYSTEMTIME t = GetLocalTimeNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "uc%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    const CCardSettings& settings = theApp().settings;
    std::string name = std::string(stamp) + ".clp";
    // Both the list and the folder are asked, since a listed file may be missing and a file may
    // exist unlisted.
    for (int n = 2; IsListed(settings, name) || FileExists(ResolvePathNoCase(DataPaths().GetUserClipFile(name))); ++n)
        name = std::string(stamp) + "_" + std::to_string(n) + ".clp";
    return name;
}

// The picture is used up on every path, so the caller must not free or reuse it, even after false.
// The clip is added to the list only after its file has been saved.
bool CClipCell::NewClip(CUserClipThumbnailer& thumbnailer, PackedDib* picture)
{
    if (!DataPaths().EnsureUserClipFolder()) {
        CGvLibBase::Free(picture);  // the clip takes the picture over, written or not
        return false;
    }
    const std::string name = NewClipName();
    const std::string path = DataPaths().GetUserClipFile(name);
    // A clip that did not reach the disk is not listed: the list would name a
    // missing or partial file.
    if (!thumbnailer.SaveClip(picture, path.c_str()))
        return false;
    LoadThumbnail(thumbnailer, name.c_str());
    theApp().settings.AddUserClip(name.c_str());
    return true;
}

void CClipCell::DeleteClip()
{
    // The cell still shows the old thumbnail after this; DeleteChosen reloads all cells.
    theApp().settings.DeleteUserClip(m_index);
}

void CClipCell::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    // Fills the whole 84 x 84 cell. The 80 x 80 thumbnail drawn over it at (2, 2) leaves two red
    // pixels on each side, so the order matters.
    if (m_highlighted)
        dc->FillSolidRect(0, 0, clip_list_layout::kCellSize, clip_list_layout::kCellSize, kHighlight);
    if (m_hasThumbnail)
        m_thumbnail.DrawAt(dc, clip_list_layout::kThumbnailAt);
}

LRESULT CClipCell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        // A cell already chosen posts no single click, which also silences the button-up that
        // follows a double click once the cell is highlighted.
        if (m_hasThumbnail && !m_highlighted)
            PostToOwner(WM_CELL_CLICK, CELL_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_hasThumbnail)
            PostToOwner(WM_CELL_CLICK, CELL_DBLCLK, m_index);
        return 0;
    default:
        return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- the list of ten cells ----

void SetClipPictureSource(ClipPictureSource source)
{
    PictureSource() = source ? std::move(source) : ClipPictureSource(PictureFromImageSource);
}

void CClipCellList::Create(CWnd* owner, const PackedDib* picture)
{
    for (int i = 0; i < kCells; ++i) {
        const RECT r = clip_list_layout::CellRect(i);
        m_cells[static_cast<size_t>(i)].Create(owner, picture, POINT { r.left, r.top }, r, i);
    }
}

void CClipCellList::StartLoading(CWnd* owner)
{
    owner->SetTimer(kLoadTimer, kLoadDelay);
}

void CClipCellList::OnTimer(CWnd* owner, UINT_PTR id)
{
    if (id != kLoadTimer)
        return;
    // The owner's timer would repeat until killed. The first cell is chosen after the reload,
    // which would otherwise wipe its highlight.
    owner->KillTimer(kLoadTimer);
    ReloadThumbnails();
    ChooseFirst();
}

bool CClipCellList::OnCellClick(WPARAM code, int index)
{
    Choose(index);
    return code == CELL_DBLCLK;
}

// Runs through all ten cells, so those past the end of the list become empty. It leaves no cell
// highlighted; callers select again afterwards.
void CClipCellList::ReloadThumbnails()
{
    WaitCursor wait;
    for (int i = 0; i < kCells; ++i)
        Cell(i).LoadThumbnail(m_thumbnailer, Settings().GetUserClipName(i));
}

void CClipCellList::ChooseFirst()
{
    m_chosen = 0;
    if (Settings().GetUserClipCount() > 0)
        Cell(0).Select();
}

void CClipCellList::Choose(int index)
{
    if (index < 0 || index >= kCells)
        return;
    // Unselecting first keeps this right when the index is the cell already chosen.
    Cell(m_chosen).Unselect();
    m_chosen = index;
    Cell(index).Select();
}

const char* CClipCellList::GetChosenName() const
{
    return Settings().GetUserClipName(m_chosen);
}

void CClipCellList::AddClip(CWnd* owner)
{
    const int count = Settings().GetUserClipCount();
    if (count >= CCardSettings::kMaxUserClips) {
        ShowError(owner, kListFullError);
        return;
    }
    PackedDib* picture = PictureSource() ? PictureSource()(owner) : nullptr;
    if (picture) {
        // Repaints the owner at once, so the area the picture dialog covered is not left stale
        // during the slow saving and reloading.
        owner->Invalidate();
        owner->UpdateWindow();
        Cell(m_chosen).Unselect();
        bool added = false;
        {
            WaitCursor wait;
            // The source returns a process heap block, while NewClip expects one the library knows
            // and can free, so it is registered first.
            CGvLibBase::RegisterBlock(picture);
            // The count is the index of the next free entry: with three clips, cell 3 takes the
            // new one, and m_chosen becomes 4 - 1 = 3. After a failure m_chosen stays, and its
            // highlight is restored below.
            added = Cell(count).NewClip(m_thumbnailer, picture);
            ReloadThumbnails();
        }
        const int now = Settings().GetUserClipCount();
        if (added)
            m_chosen = now - 1;
        else
            ShowError(owner, kSaveFailedError);
        if (now > 0)
            Cell(m_chosen).Select();
    }
    CCardApp::FlushMouseMessages();
}

void CClipCellList::DeleteChosen(CWnd* owner)
{
    if (Settings().GetUserClipCount() <= 0)
        return;
    const int answer = ShowMessage(owner, kDeleteClipQuestion);
    CCardApp::FlushMouseMessages();
    // Only answer 0 deletes.
    if (answer != 0)
        return;
    Cell(m_chosen).DeleteClip();
    ReloadThumbnails();
    Cell(m_chosen).Unselect();
    const int count = Settings().GetUserClipCount();
    if (count > 0) {
        // Deleting the last of five clips moves the choice from 4 to 3; deleting an earlier one
        // keeps the index.
        if (m_chosen >= count)
            m_chosen = count - 1;
        Cell(m_chosen).Select();
    }
}

void CClipCellList::EditChosen(CWnd* owner)
{
    if (Settings().GetUserClipCount() > 0) {
        // Copied into a string, so the name does not depend on the settings' buffer while the
        // editor runs. The inner scope destroys the editor before the thumbnail is read again.
        const std::string name = GetChosenName();
        {
            CClipEditDialog editor(owner, name.c_str());
            editor.DoModal();
        }
        CCardApp::FlushMouseMessages();
        WaitCursor wait;
        Cell(m_chosen).LoadThumbnail(m_thumbnailer, name.c_str());
        Cell(m_chosen).Select();
        return;
    }
    CCardApp::FlushMouseMessages();
}
