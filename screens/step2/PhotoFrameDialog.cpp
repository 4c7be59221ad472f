// File names are matched as the original file system did: the ".pfs"
// extension and the mask and frame names without regard to case, the list
// sorted by an ASCII case-insensitive comparison that keeps equal names in
// the order they were found.
#include "screens/step2/PhotoFrameDialog.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <vector>

#include "app/CardPaths.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"

namespace {

using namespace photo_frame_layout;

constexpr UINT_PTR kLoadTimer = 1;

// The strict comparison turns down a name that is nothing but the extension: ".pfs" has 4
// characters, not more than 4, while "a.PFS" with 5 passes.
bool HasExtensionNoCase(const std::string& name, const char* extension)
{
    const size_t n = std::char_traits<char>::length(extension);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0;
}

// The right and bottom edges lie outside, so the first cell (325 to 409) holds x = 408 but not x =
// 409.
bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

CPhotoFrameDialog::CPhotoFrameDialog(CWnd* owner, CCardDocument* document, int slot)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_document(document)
    , m_slot(slot)
{
}

CPhotoFrameDialog::~CPhotoFrameDialog() = default;

CPictureButton* CPhotoFrameDialog::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

void CPhotoFrameDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    CreateButtons(this, kButtons, m_buttons, picture);
    // The face shows while the folders are read.
    Invalidate();
    UpdateWindow();
    ListFrames();
    FindMasksAndFrames();
    m_tool.Create(this, kToolAt.x, kToolAt.y, m_slot, m_document);
    // Used as a one-shot: the pictures are read on the first tick, once the dialog is up. Until
    // then DrawThumbnails passes over the empty pictures, while selecting and trying on already
    // work, as they need only the file names.
    SetTimer(kLoadTimer, 100);
}

void CPhotoFrameDialog::ListFrames()
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const std::string folder = ResolvePathNoCase(DataPaths().GetPhotoFrameThumbFolder());
    // A folder that cannot be opened, or a failed step, ends the scan with the names found so far.
    // A failed file-type check drops just that entry, because a successful increment clears the
    // error again.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (HasExtensionNoCase(name, ".pfs") && it->is_regular_file(ec))
            names.push_back(name);
    }
    // The directory's own order is arbitrary; byte order stands in for it.
    std::sort(names.begin(), names.end());
    // m_frames has kMaxFrames slots, so without this cut the loop below would write past its end.
    // The cut works on byte order, in which "B.pfs" comes before "a.pfs"; of 101 names the last in
    // that order is lost, whatever its place in the final list.
    if (names.size() > static_cast<size_t>(kMaxFrames))
        names.resize(kMaxFrames);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    for (size_t i = 0; i < names.size(); ++i)
        m_frames[i].thumbnail = names[i];
    m_list.OpenOnFirst(static_cast<int>(names.size()));
}

// Both names come from the thumbnail's base name, so an entry without a mask
// does not look for a frame file with an empty base name.
void CPhotoFrameDialog::FindMasksAndFrames()
{
    const std::string body = DataPaths().GetPhotoFrameBodyFolder();
    for (int i = 0; i < m_list.count; ++i) {
        Frame& f = m_frames[static_cast<size_t>(i)];
        const std::string base = CCardPaths::GetBaseName(f.thumbnail);
        // An entry without a mask stays in the list but PreviewSelected ignores it; one without a
        // frame picture can still be tried on with the mask alone.
        f.mask = CCardPaths::CanOpenForRead(body + base + ".pfm") ? base + ".pfm" : std::string();
        f.frame = CCardPaths::CanOpenForRead(body + base + ".pfr") ? base + ".pfr" : std::string();
    }
}

// Reads the pictures of the whole list, not just of the page on view, so turning a page only needs
// a repaint.
void CPhotoFrameDialog::LoadThumbnails()
{
    SetCursorShape(CursorShape::Wait);
    for (int i = 0; i < m_list.count; ++i) {
        Frame& f = m_frames[static_cast<size_t>(i)];
        f.picture.Load(DataPaths().GetPhotoFrameThumbFile(f.thumbnail));
    }
    SetCursorShape(CursorShape::Arrow);
}

void CPhotoFrameDialog::OnTimer(UINT_PTR id)
{
    if (id != kLoadTimer)
        return;
    // A window timer repeats until it is killed; left running, it would load all thumbnails again
    // every 100 ms.
    KillTimer(kLoadTimer);
    LoadThumbnails();
    InvalidateRect(&kCellArea);
}

// The result is a place on the page, not an index into m_frames; add m_list.first for that. Cells
// are 84 wide at steps of 90, so a click in the gap from x = 409 to 414 gives -1, as does a cell
// past the end of the list: with 20 entries and first = 18, only cells 0 and 1 can be hit.
int CPhotoFrameDialog::CellAt(int x, int y) const
{
    for (int i = 0; i < kCellsPerPage; ++i) {
        if (Inside(CellRect(i), x, y) && m_list.HoldsIndex(m_list.first + i))
            return i;
    }
    return -1;
}

void CPhotoFrameDialog::OnLButtonDown(int x, int y)
{
    const int cell = CellAt(x, y);
    if (cell < 0)
        return;
    // The old rectangle has to be taken before m_list.cell changes, or the former highlight would
    // stay on screen. The new cell in turn must be stored before UpdateWindow, since painting
    // reads it.
    const RECT old = CellRect(m_list.cell);
    const RECT now = CellRect(cell);
    InvalidateRect(&old);
    InvalidateRect(&now);
    m_list.cell = cell;
    UpdateWindow();
}

// The first click of the pair has already arrived as WM_LBUTTONDOWN and selected the cell, so here
// it is enough to check that the click fell on an entry.
void CPhotoFrameDialog::OnLButtonDblClk(int x, int y)
{
    if (CellAt(x, y) < 0)
        return;
    SetCursorShape(CursorShape::Wait);
    PreviewSelected();
    SetCursorShape(CursorShape::Arrow);
}

// Only an entry of the list, and only one with a mask, can be tried on.
void CPhotoFrameDialog::PreviewSelected()
{
    const int index = m_list.Selected();
    if (!m_list.HoldsIndex(index))
        return;
    const Frame& f = m_frames[static_cast<size_t>(index)];
    if (f.mask.empty())
        return;
    const std::string mask = DataPaths().GetPhotoFrameMaskFile(f.mask);
    const std::string frame = f.frame.empty() ? std::string() : DataPaths().GetPhotoFrameBodyFile(f.frame);
    // A missing frame picture is passed as null, not as an empty path. Both paths are local
    // strings, so the pointers are good only during this call.
    m_tool.Preview(mask.c_str(), frame.empty() ? nullptr : frame.c_str());
}

void CPhotoFrameDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kPreviousId:
    case kNextId:
        if (id == kPreviousId)
            m_list.Previous();
        else
            m_list.Next();
        // The area spans all nine cells, which reach from (325, 74) to (589, 318), so the
        // highlight and thumbnails of the page just left are cleared too.
        InvalidateRect(&kCellArea);
        break;
    case kOkId:
        // Apply must come before the dialog closes. It is called whether or not a frame was tried
        // on, while cancel closes without it.
        m_tool.Apply();
        EndDialog(IDOK);
        break;
    case kPreviewId:
        PreviewSelected();
        break;
    case kClearId:
        m_tool.ClearPreview();
        break;
    case kCancelId:
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CPhotoFrameDialog::DrawSelection(CDC* dc)
{
    if (m_list.HoldsIndex(m_list.Selected()))
        FillHighlight(dc, CellRect(m_list.cell));
}

void CPhotoFrameDialog::DrawThumbnails(CDC* dc)
{
    for (int i = 0; i < kCellsPerPage; ++i) {
        const int index = m_list.first + i;
        if (m_list.HoldsIndex(index) && !m_frames[static_cast<size_t>(index)].picture.IsEmpty())
            m_frames[static_cast<size_t>(index)].picture.DrawAt(dc, ThumbnailAt(i));
    }
}

LRESULT CPhotoFrameDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        DrawBackground(&dc);
        // The highlight goes under the thumbnails: a cell is 84 x 64 and an 80 x 60 thumbnail
        // starts 2 pixels inside it, which leaves a 2-pixel border of highlight showing.
        DrawSelection(&dc);
        DrawThumbnails(&dc);
        return 0;
    }
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_BUTTON_PRESSED:
        return 0;
    case WM_BUTTON_CLICKED:
        OnButtonClicked(static_cast<int>(wParam));
        return 0;
    default:
        return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
