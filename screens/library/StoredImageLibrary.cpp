// Page turns stop at both ends of the list (unlike the other thumbnail lists,
// which wrap); after a turn, a delete or an add, a selection past the end moves
// to the last image of the page.
#include "screens/library/StoredImageLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>
#include <filesystem>
#include <system_error>

#include "acquire/PictureImport.h"
#include "app/CardApp.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "imaging/files/GvImageFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"
#include "screens/library/ImageSourceDialog.h"
#include "screens/parts/ScreenParts.h"

namespace {

using namespace stored_image_layout;

constexpr UINT_PTR kStartTimer = 1;
constexpr int kErrorUnreadable = 10;   // "The picture cannot be read."
constexpr int kErrorNotWritten = 18;   // "The operation failed."
constexpr int kErrorFull = 26;
constexpr int kQuestionHanded = 1;
constexpr int kQuestionDelete = 6;

// The selection on the page that shows the last of `count` images.
void LastImage(int count, int& first, int& cell)
{
    if (count <= 0) {
        first = cell = 0;
        return;
    }
    cell = count % kCellsPerPage == 0 ? kCellsPerPage - 1 : count % kCellsPerPage - 1;
    first = (count - cell) / kCellsPerPage * kCellsPerPage;
}

}  // namespace

bool MakeStoredImageThumbnail(const CDibImage& picture, CDibImage& thumbnail)
{
    if (!picture.IsPicture24())
        return false;
    const long long w = picture.GetWidth(), h = picture.GetHeight();
    // The shorter side scaled from the longer; a picture more than 96 times
    // wider than high keeps a side of one pixel instead of none.
    long long sw = kThumbnailSide, sh = kThumbnailSide;
    if (w > h)
        sh = std::max(1LL, static_cast<long long>(kThumbnailSide * static_cast<double>(h) / static_cast<double>(w)));
    else
        sw = std::max(1LL, static_cast<long long>(kThumbnailSide * static_cast<double>(w) / static_cast<double>(h)));
    // Source pixels per thumbnail pixel, in hundredths, so the sampling below stays in whole
    // numbers. A 640 x 480 picture gives sw 96, sh 72 and 666 for both steps; column 95 then reads
    // source column 666 * 95 / 100 = 632. Smaller pictures get a step below 100 and repeat pixels.
    const long long kx = w * 100 / sw, ky = h * 100 / sh;
    if (!thumbnail.Allocate(kThumbnailSide, kThumbnailSide, 24))
        return false;
    thumbnail.Fill(0xFFFFFF);
    // The margins that centre the picture on the white square: for 96 x 72 they are 0 and 12.
    const int offsetX = static_cast<int>((kThumbnailSide - sw) / 2), offsetY = static_cast<int>((kThumbnailSide - sh) / 2);
    const BYTE* src = picture.GetBits();
    const int srcStride = picture.GetRowStride();
    BYTE* dst = thumbnail.GetBits();
    const int dstStride = thumbnail.GetRowStride();
    for (long long y = 0; y < sh; ++y) {
        const long long sy = std::min(h - 1, ky * y / 100);  // from the top
        // Rows are addressed from the bottom of the bitmap, so both the source and the target row
        // are flipped while y and sy count from the top.
        const BYTE* srcRow = src + (h - 1 - sy) * srcStride;
        BYTE* dstRow = dst + (kThumbnailSide - 1 - (offsetY + y)) * dstStride;
        for (long long x = 0; x < sw; ++x) {
            const long long sx = std::min(w - 1, kx * x / 100);
            const BYTE* s = srcRow + 3 * sx;
            BYTE* d = dstRow + 3 * (offsetX + x);
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    }
    return true;
}

std::string NewStoredImageName(const CCardSettings& settings, const std::string& folder)
{
    const SYSTEMTIME t = GetLocalTimeNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "img%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    // A name is taken when the list or either of the two files has it, because a file can exist
    // unlisted and a listed file can be gone. The folder is joined without a separator, so it must
    // already end in one.
    auto taken = [&](const std::string& base) {
        auto& s = const_cast<CCardSettings&>(settings);
        for (int i = 0; i < s.GetImageCount(); ++i) {
            const std::string listed = s.GetImageThumbName(i);
            // The 4 is the length of the extension. Comparing lengths first keeps a listed name
            // with "-2" from matching the plain stamp, and case is ignored.
            if (listed.size() == base.size() + 4 && strncasecmp(listed.c_str(), base.c_str(), base.size()) == 0)
                return true;
        }
        return FileExists(ResolvePathNoCase(folder + base + ".img")) || FileExists(ResolvePathNoCase(folder + base + ".ims"));
    };
    std::string base = stamp;
    for (int n = 2; taken(base); ++n)
        base = std::string(stamp) + "-" + std::to_string(n);
    return base;
}

// The checks that can fail without touching the disk come first, then the folder, the two files
// and, last of all, the list entry. The name is chosen after the folder exists and just before
// writing, since it depends on what the folder holds.
bool SaveStoredImage(CCardSettings& settings, const CDibImage& picture)
{
    if (settings.GetImageCount() >= CCardSettings::kMaxImages)
        return false;
    CDibImage thumbnail;
    if (!MakeStoredImageThumbnail(picture, thumbnail))
        return false;
    if (!DataPaths().EnsureImageFolder())
        return false;
    const std::string folder = DataPaths().GetImageFolder();
    const std::string base = NewStoredImageName(settings, folder);
    const std::string body = folder + base + ".img", thumb = folder + base + ".ims";
    CGvImageFile file;
    if (!file.SavePackedDib(picture.GetPackedDib(), body.c_str(), GV_FILE_BMP))
        return false;
    if (!file.SavePackedDib(thumbnail.GetPackedDib(), thumb.c_str(), GV_FILE_BMP)) {
        // The picture file is already on disk here; without this removal it would stay behind with
        // no list entry pointing to it.
        std::remove(body.c_str());
        return false;
    }
    return settings.AddImage(base.c_str()) > 0;
}

// ---- cell ----

bool CImageLibraryCell::Create(CWnd* owner, int index, const PackedDib* picture)
{
    m_index = index;
    for (int d = 0; d < 10; ++d) {
        m_digits[static_cast<size_t>(d)].Allocate(kDigitSize.cx, kDigitSize.cy, 24);
        m_digits[static_cast<size_t>(d)].CopyFromRect(picture, DigitRect(d));
    }
    m_digits[10].Allocate(kSeparator.right - kSeparator.left, kSeparator.bottom - kSeparator.top, 24);
    m_digits[10].CopyFromRect(picture, kSeparator);
    return CreateFromDibRect(owner, picture, kCells[static_cast<size_t>(index)], CellRect(index));
}

bool CImageLibraryCell::Load(const std::string& name)
{
    // Emptying first means a failed load cannot leave the previous page's picture or date in the
    // cell.
    Clear();
    PackedDib* block = LoadPicture24(DataPaths().GetImageFile(name).c_str());
    if (block) {
        m_thumbnail.Attach(block);
        m_holdsPicture = true;
        SetDateFrom(name);
    }
    Invalidate();
    return m_holdsPicture;
}

// Leaves the highlight flag alone, so the dialog has to move the highlight itself when a page
// changes.
void CImageLibraryCell::Clear()
{
    m_thumbnail.Free();
    m_holdsPicture = false;
    m_year = m_month = m_day = 0;
    Invalidate();
}

void CImageLibraryCell::SetHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    Invalidate();
}

void CImageLibraryCell::SetDateFrom(const std::string& name)
{
    // Characters 4 to 11 of the base name: year, month, day; anything that is
    // not a digit counts as 0, so a renamed file still shows digits.
    auto number = [&](size_t at, size_t count) {
        int value = 0;
        for (size_t i = at; i < at + count; ++i)
            value = value * 10 + (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) ? name[i] - '0' : 0);
        return value;
    };
    m_year = number(3, 4);
    m_month = number(7, 2);
    m_day = number(9, 2);
}

void CImageLibraryCell::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    // An empty cell stops here, so it shows plain background even while its highlight flag is set.
    if (!m_holdsPicture)
        return;
    // Painted before the thumbnail, because the fill would otherwise cover the picture wherever
    // the two overlap.
    if (m_highlighted)
        dc.FillSolidRect(kHighlight, RGB(255, 0, 0));
    m_thumbnail.DrawAt(&dc, kThumbnailAt);
    // Draws only the last decimal digit of the value, so callers divide first. For 2031 the
    // quotients 2, 20, 203 and 2031 draw 2, 0, 3 and 1.
    auto digit = [&](int value, int x) { m_digits[static_cast<size_t>(value % 10)].Draw(&dc, x, kDateY); };
    for (int i = 0; i < 4; ++i) {
        static constexpr int kPowers[4] = { 1000, 100, 10, 1 };
        digit(m_year / kPowers[i], kYearX[static_cast<size_t>(i)]);
    }
    m_digits[10].Draw(&dc, kFirstSeparatorX, kDateY);
    digit(m_month / 10, kMonthX[0]);
    digit(m_month, kMonthX[1]);
    m_digits[10].Draw(&dc, kSecondSeparatorX, kDateY);
    digit(m_day / 10, kDayX[0]);
    digit(m_day, kDayX[1]);
}

LRESULT CImageLibraryCell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // Windows sends a button-up before the double-click message and another after it, so the owner
    // sees the cell selected before CELL_DBLCLK arrives.
    case WM_LBUTTONUP:
        if (m_holdsPicture)
            PostToOwner(WM_CELL_CLICK, CELL_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_holdsPicture)
            PostToOwner(WM_CELL_CLICK, CELL_DBLCLK, m_index);
        return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- dialog ----

CImageLibraryDialog::CImageLibraryDialog(CWnd* owner, BYTE mode)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(kPicture), kFace, false)
    , m_mode(mode)
{
}

CImageLibraryDialog::~CImageLibraryDialog() = default;

void CImageLibraryDialog::CreateControls()
{
    CDibImage picture;
    LoadPicture(picture);
    // The buttons must exist before UpdateUseButton, which changes the look and input state of one
    // of them.
    CreateButtons(this, kButtons, m_buttons, picture);
    // The list is read at once for the use button; the cells follow on the first tick.
    m_count = theApp().settings.GetImageCount();
    UpdateUseButton();
    for (int i = 0; i < kCellsPerPage; ++i)
        m_cells[static_cast<size_t>(i)].Create(this, i, picture.GetPackedDib());
    SetTimer(kStartTimer, 100);
}

void CImageLibraryDialog::UpdateUseButton()
{
    // Index 2 ties this to the order of kButtons; reordering that table would switch the wrong
    // button. m_count must be current, so callers refresh it first.
    CPictureButton& use = m_buttons[2];
    if (m_mode == IMAGE_LIBRARY_CHOOSE && m_count > 0)
        use.ShowEnabled(), use.AcceptInput();
    else
        use.ShowDisabled(), use.IgnoreInput();
}

void CImageLibraryDialog::OnTimer(UINT_PTR id)
{
    if (id != kStartTimer)
        return;
    // A window timer repeats until it is killed, so this makes the loading happen once.
    KillTimer(kStartTimer);
    m_count = theApp().settings.GetImageCount();
    ShowPage();
    Highlight(m_count > 0);
}

// Fills the cells from m_first on and empties those past the end of the list. It changes neither
// the selection nor the highlight; callers handle both around it.
void CImageLibraryDialog::ShowPage()
{
    SetCursorShape(CursorShape::Wait);
    CCardSettings& s = theApp().settings;
    for (int i = 0; i < kCellsPerPage; ++i) {
        CImageLibraryCell& cell = m_cells[static_cast<size_t>(i)];
        if (m_first + i < m_count)
            cell.Load(s.GetImageThumbName(m_first + i));
        else
            cell.Clear();
    }
    SetCursorShape(CursorShape::Arrow);
}

// Acts on whichever cell m_selected names now. To move the highlight, switch it off before
// changing m_selected and on again afterwards, or two cells stay red.
void CImageLibraryDialog::Highlight(bool on)
{
    m_cells[static_cast<size_t>(m_selected)].SetHighlighted(on);
}

void CImageLibraryDialog::SelectLastImage()
{
    LastImage(m_count, m_first, m_selected);
}

void CImageLibraryDialog::AddImage()
{
    if (m_count >= CCardSettings::kMaxImages) {
        ShowError(nullptr, kErrorFull);
        return;
    }
    CImageSourceDialog source(this, 1);
    if (source.DoModal() != IDOK)
        return;
    CCardApp::FlushMouseMessages();
    CDibImage picture;
    picture.Attach(source.GetPicture());
    if (!SaveStoredImage(theApp().settings, picture)) {
        ShowError(nullptr, kErrorNotWritten);  // nothing was listed; the page stays as it was
        return;
    }
    // The old cell must lose its highlight before SelectLastImage overwrites m_selected. Going
    // from 10 to 11 images, for example, turns to first 10 and cell 0.
    Highlight(false);
    m_count = theApp().settings.GetImageCount();
    SelectLastImage();
    ShowPage();
    Highlight(true);
    UpdateUseButton();
}

void CImageLibraryDialog::DeleteImage()
{
    if (m_count <= 0)
        return;
    // Answer 0 confirms the deletion.
    if (ShowMessage(nullptr, kQuestionDelete) == 0) {
        Highlight(false);
        m_count = theApp().settings.DeleteImage(m_first + m_selected);
        // If the deleted entry was not the last, the selection keeps its place. Deleting entry 10
        // of 11 leaves a count of 10, so the selection goes back to first 0, cell 9; deleting the
        // only image gives 0 and 0.
        if (m_first + m_selected >= m_count)
            SelectLastImage();
        ShowPage();
        Highlight(m_count > 0);
        UpdateUseButton();
    }
    CCardApp::FlushMouseMessages();
}

// Loads the full picture, not the thumbnail, and passes it to the owner by pointer in a posted
// message. The mode and count are checked here as well, since a double click also leads here
// without the button.
void CImageLibraryDialog::UseImage()
{
    if (m_mode != IMAGE_LIBRARY_CHOOSE || m_count <= 0)
        return;
    PackedDib* picture = LoadPicture24(DataPaths().GetImageFile(theApp().settings.GetImageBodyName(m_first + m_selected)).c_str());
    if (!picture) {
        // Nothing was handed over, so nothing may say it was.
        ShowError(nullptr, kErrorUnreadable);
        CCardApp::FlushMouseMessages();
        return;
    }
    // A successful post gives the block to the receiver, and it must not be touched here again.
    // With no owner or a failed post nobody receives it, so it is freed below.
    if (CWnd* owner = GetOwnerWnd(); owner && owner->PostMessage(WM_CHILD_NOTIFY, NOTIFY_STORED_PICTURE,
                                                                  reinterpret_cast<LPARAM>(picture))) {
        ShowMessage(nullptr, kQuestionHanded);
    } else {
        std::free(picture);
    }
    CCardApp::FlushMouseMessages();
    EndDialog(IDOK);
}

void CImageLibraryDialog::TurnPage(int step)
{
    const int first = m_first + step * kCellsPerPage;
    if (first < 0 || first >= m_count)
        return;  // the list stops at both ends
    m_first = first;
    ShowPage();
    // The highlight flag survived ShowPage, so it is cleared on the old cell before m_selected may
    // change.
    Highlight(false);
    if (m_first + m_selected >= m_count)
        m_selected = m_count - m_first - 1;
    Highlight(true);
    // Drops clicks queued while the thumbnails were loading, which would otherwise act on the new
    // page.
    CCardApp::FlushMouseMessages();
}

void CImageLibraryDialog::OnButtonClicked(int id)
{
    switch (id) {
    case kAddId: AddImage(); break;
    case kDeleteId: DeleteImage(); break;
    case kUseId: UseImage(); break;
    case kCloseId: EndDialog(IDCANCEL); break;
    case kPreviousId: TurnPage(-1); break;
    case kNextId: TurnPage(1); break;
    default: break;
    }
}

void CImageLibraryDialog::OnCellClick(WPARAM code, int cell)
{
    // Cells post their clicks, so the page may have changed by the time one arrives; the cell is
    // checked again for a picture.
    if (cell < 0 || cell >= kCellsPerPage || !m_cells[static_cast<size_t>(cell)].HoldsPicture())
        return;
    Highlight(false);
    m_selected = cell;
    Highlight(true);
    // Posting the use button's message sends a double click down the same path as the button,
    // after this handler has returned.
    if (code == CELL_DBLCLK && m_mode == IMAGE_LIBRARY_CHOOSE)
        PostMessage(WM_BUTTON_CLICKED, kUseId, 0);
}

LRESULT CImageLibraryDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CELL_CLICK: OnCellClick(wParam, static_cast<int>(lParam)); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}
