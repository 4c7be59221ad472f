// A cell shows entry first + i; a right-column cell past the end shows entry
// i - 3, so the list seems to go on with its first column. A cell that the
// rule leaves without an entry (a left-column cell past the end, or a short
// list) shows nothing and can be neither selected nor applied.
#include "screens/editor/Step3FramePage.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <strings.h>

#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "document/CardDocument.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"
#include "screens/parts/ScreenParts.h"

namespace {

using namespace step3_layout;

constexpr int kErrorUnreadable = 10;  // "The picture cannot be read."

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CFrameStepPage::CFrameStepPage() = default;
CFrameStepPage::~CFrameStepPage() = default;

bool CFrameStepPage::Create(CWnd* editor, CCardDocument* document)
{
    m_document = document;
    return CreateFromFileRect(editor, DataPaths().GetScreenPicturePath(kPicture), kPageAt, kFace);
}

void CFrameStepPage::CreateControls()
{
    CDibImage picture;
    picture.Load(DataPaths().GetScreenPicturePath(kPicture));
    CreateButtons(this, kButtons, m_buttons, picture);
    // The order matters: ListFrames fills the thumbnail names and m_count, which the next two
    // calls read.
    ListFrames();
    BuildFrameNames();
    LoadThumbnails();
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(kTitle));
    m_first = 0;
    m_selected = 0;
}

// Stops at kMaxFrames because m_thumbnails is a fixed array indexed by entry. The folder listing
// is already in name order, so a fuller folder loses the names at its end.
void CFrameStepPage::ListFrames()
{
    m_thumbnailNames.clear();
    const QString folder = QString::fromStdString(ResolvePathNoCase(DataPaths().GetDesignFrameThumbFolder()));
    const QStringList found = QDir(folder).entryList({ QStringLiteral("*") + kThumbnailExtension }, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& name : found) {
        if (static_cast<int>(m_thumbnailNames.size()) == kMaxFrames)
            break;
        m_thumbnailNames.push_back(name.toStdString());
    }
    // Sets the final order by strcasecmp; names that compare equal keep the order in which they
    // were found.
    std::stable_sort(m_thumbnailNames.begin(), m_thumbnailNames.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    m_count = static_cast<int>(m_thumbnailNames.size());
}

// Keeps m_frameNames parallel to m_thumbnailNames, one element for each entry. An element stays
// empty when the body file for the card's orientation does not exist, and ApplyFrame relies on
// that. Without a document the landscape letter is used.
void CFrameStepPage::BuildFrameNames()
{
    m_frameNames.assign(m_thumbnailNames.size(), std::string());
    const char* letter = m_document && !m_document->IsLandscape() ? "v" : "h";
    const std::string folder = DataPaths().GetDesignFrameBodyFolder();
    for (size_t i = 0; i < m_thumbnailNames.size(); ++i) {
        // The name without its last extension: a dot inside the name stays.
        const std::string base = QFileInfo(QString::fromStdString(m_thumbnailNames[i])).completeBaseName().toStdString();
        // For a landscape card "a.b.dfs" has the base "a.b" and so the body "a.bh.dfr".
        const std::string name = base + letter + kBodyExtension;
        if (FileExists(ResolvePathNoCase(folder + name)))
            m_frameNames[i] = name;
    }
}

void CFrameStepPage::LoadThumbnails()
{
    SetCursorShape(CursorShape::Wait);
    for (int i = 0; i < m_count; ++i)
        m_thumbnails[static_cast<size_t>(i)].LoadFile(DataPaths().GetDesignFrameThumbFile(m_thumbnailNames[static_cast<size_t>(i)]));
    SetCursorShape(CursorShape::Arrow);
}

// With 8 frames and m_first at 6, cells 0 and 1 show entries 6 and 7, cell 2 shows nothing, and
// cells 3 to 5 show entries 0 to 2. Callers must check for -1 before they index the names or the
// thumbnails.
int CFrameStepPage::EntryOfCell(int cell) const
{
    if (cell < 0 || cell >= kCellCount)
        return -1;
    if (m_first + cell < m_count)
        return m_first + cell;
    // The second test is for short lists: with 2 frames, cell 5 would ask for entry 2, which does
    // not exist.
    if (cell >= kColumnStep && cell - kColumnStep < m_count)
        return cell - kColumnStep;
    return -1;
}

void CFrameStepPage::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    // The red cell must be filled before the thumbnails are drawn. A 90 x 54 thumbnail placed 2
    // pixels inside the 94 x 58 cell leaves a red border of 2 pixels all round.
    if (EntryOfCell(m_selected) >= 0)
        dc.FillSolidRect(CellRect(m_selected), RGB(255, 0, 0));
    for (int cell = 0; cell < kCellCount; ++cell) {
        const int entry = EntryOfCell(cell);
        if (entry < 0)
            continue;
        const POINT at = kCells[static_cast<size_t>(cell)];
        m_thumbnails[static_cast<size_t>(entry)].Draw(&dc, at.x + kThumbnailOffset.x, at.y + kThumbnailOffset.y);
    }
}

void CFrameStepPage::RedrawCell(int cell)
{
    const RECT r = CellRect(cell);
    // No erase is asked for, since OnPaint draws the background again itself.
    InvalidateRect(&r, FALSE);
}

// Cell 0 takes x 43 to 136 and y 122 to 179; the right column starts at x 141, so a click in the
// gap between them gives -1.
int CFrameStepPage::CellAt(POINT point) const
{
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (Contains(CellRect(cell), point))
            return cell;
    }
    return -1;
}

void CFrameStepPage::OnLButtonDown(POINT point)
{
    const int cell = CellAt(point);
    if (cell < 0 || EntryOfCell(cell) < 0)
        return;
    // Both cells are only marked for repainting here. The painting comes later and sees the new
    // m_selected, so the old border goes and the new one appears.
    RedrawCell(m_selected);
    RedrawCell(cell);
    m_selected = cell;
}

// Windows sends a button-down message before the double click, so OnLButtonDown has normally
// selected the cell already.
void CFrameStepPage::OnLButtonDblClk(POINT point)
{
    const int cell = CellAt(point);
    if (cell >= 0)
        ApplyFrame(cell);
}

void CFrameStepPage::ApplyFrame(int cell)
{
    const int entry = EntryOfCell(cell);
    if (!m_document || entry < 0 || m_frameNames[static_cast<size_t>(entry)].empty())
        return;  // no frame for the card's orientation: nothing to apply
    SetCursorShape(CursorShape::Wait);
    const bool applied = m_document->SetDesignFrame(DataPaths().GetDesignFrameBodyFile(m_frameNames[static_cast<size_t>(entry)]).c_str());
    // The arrow comes back before the error box opens, so the user does not meet the box with a
    // wait cursor.
    SetCursorShape(CursorShape::Arrow);
    if (!applied)
        ShowError(nullptr, kErrorUnreadable);  // a damaged frame file would otherwise do nothing without a word
}

void CFrameStepPage::OnButtonClicked(int id)
{
    switch (id) {
    case kBackId:
        m_first -= kColumnStep;
        // Going back past the start lands on the last multiple of six that holds an entry: with 14
        // frames (14 - 1) / 6 * 6 gives 12. An empty list stays at 0.
        if (m_first < 0)
            m_first = m_count > 0 ? (m_count - 1) / kCellCount * kCellCount : 0;
        Invalidate(FALSE);
        break;
    case kOnId:
        // m_selected is a cell and not an entry, so after a scroll the red border stays in place
        // and Apply takes the frame now shown there. With 8 frames m_first runs 0, 3, 6 and then
        // back to 0.
        m_first += kColumnStep;
        if (m_first >= m_count)
            m_first = 0;
        Invalidate(FALSE);
        break;
    case kRemoveId:
        if (m_document)
            m_document->RemoveDesignFrame();
        break;
    case kApplyId: ApplyFrame(m_selected); break;
    default: break;
    }
}

LRESULT CFrameStepPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    default: return CStepPage::WindowProc(message, wParam, lParam);
    }
}
