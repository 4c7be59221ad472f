/*
 * Shows the camera's pictures as pages of ten cells and hands the chosen one to the owner window.
 * CreateControls opens the camera and starts a timer, whose first tick loads the last page;
 * buttons and cell notifications then change the page, the selection or end the dialog. Thumbnails
 * are kept in m_cache, which owns them, while the cells only point at them. The full picture is
 * fetched by a job under a wait dialog and goes to the owner by message before the dialog ends.
 */
#include "acquire/CameraDialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "acquire/layouts/AcquireArt.h"
#include "app/CardPaths.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "app/WaitDialog.h"
#include "imaging/GvDib24.h"
#include "imaging/GvLibBase.h"
#include "imaging/jpeg/PLOMJpegReader.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Paths.h"
#include "platform/window/DCs.h"

namespace {

constexpr UINT kPictureControlId = 1025;

// The camera's file, read by the JPEG reader; null when it is no readable JPEG.
BITMAPINFOHEADER* ReadCameraFile(const std::string& path)
{
    PLOMJpegReader reader;
    BITMAPINFOHEADER* picture = reader.Load(path.c_str(), nullptr);
    // The file holds the user's photo: it is not left behind once read.
    ::unlink(path.c_str());
    return picture;
}

}  // namespace

// ---- the cell -------------------------------------------------------------

CCameraThumbnail::~CCameraThumbnail()
{
    m_image.Free();
    for (CDibImage& d : m_digits)
        d.Free();
}

// CreateControls reads m_source, so the pointer is set just for the time of the creating call and
// is not kept.
bool CCameraThumbnail::Create(CWnd* owner, const PackedDib* picture, int index)
{
    m_index = index;
    m_source = picture;
    const bool made = CreateFromDibRect(owner, picture, camera_layout::CellAt(index), camera_layout::CellRect(index));
    m_source = nullptr;
    return made;
}

// Cuts the ten digits and, as entry 10, the date separator out of the screen picture, so
// DrawDigits can later work without it.
void CCameraThumbnail::CreateControls()
{
    using namespace camera_layout;
    for (int d = 0; d <= 9; ++d) {
        m_digits[static_cast<size_t>(d)].Allocate(kDigitWidth, kDigitHeight, 24);
        m_digits[static_cast<size_t>(d)].CopyFromRect(m_source, DigitRect(d));
    }
    m_digits[10].Allocate(kSeparator.right - kSeparator.left, kSeparator.bottom - kSeparator.top, 24);
    m_digits[10].CopyFromRect(m_source, kSeparator);
    m_image.Allocate(kThumbnailWidth, kThumbnailHeight, 24);
}

// UpdateWindow paints at once, so the cells fill one by one while ShowPage is still loading the
// rest.
void CCameraThumbnail::RedrawNow()
{
    Invalidate();
    UpdateWindow();
}

// Takes over date and picture of a cache entry. The pixels are copied to m_image; m_entryPicture
// remains the cache's and must not be freed here.
void CCameraThumbnail::SetEntry(const CameraCacheEntry& entry)
{
    m_hasEntry = 1;
    m_time = entry.time;
    m_entryPicture = entry.picture;
    m_year = m_month = m_day = 0;
    // The time counts seconds from 1970 and is read as UTC: 951782400 gives 2000, 2, 29. Zero or
    // less leaves the date at 0, and no date is drawn.
    if (m_time > 0) {
        const std::time_t t = m_time;
        std::tm utc {};
        if (gmtime_r(&t, &utc)) {
            m_year = utc.tm_year + 1900;
            m_month = utc.tm_mon + 1;
            m_day = utc.tm_mday;
        }
    }
    if (m_entryPicture) {
        // Clear does not touch m_image, so the previous picture is wiped before the new one is
        // copied in.
        m_image.Fill(0);
        m_image.CopyFromDib(m_entryPicture);
    }
    RedrawNow();
}

void CCameraThumbnail::Clear()
{
    m_hasEntry = 0;
    m_time = 0;
    m_entryPicture = nullptr;
    m_selected = 0;
    m_year = m_month = m_day = 0;
    RedrawNow();
}

void CCameraThumbnail::Select()
{
    m_selected = 1;
    Invalidate();
}

void CCameraThumbnail::Unselect()
{
    m_selected = 0;
    Invalidate();
}

void CCameraThumbnail::DrawDigits(CDC* dc) const
{
    using namespace camera_layout;
    // The remainder keeps the index within the ten digits, so month 12 can be passed whole for its
    // last figure and draws a 2.
    auto digit = [&](int value, int x) { m_digits[static_cast<size_t>(value % 10)].Draw(dc, x, kDateY); };
    const int year = m_year % 10000;
    for (int i = 0; i < 4; ++i) {
        static constexpr int kPowers[4] { 1000, 100, 10, 1 };
        // 2004 is split as 2004 / 1000 % 10 = 2, then 0, 0 and 4.
        digit(year / kPowers[i] % 10, kYearX[i]);
    }
    m_digits[10].Draw(dc, kFirstSeparatorX, kDateY);
    digit(m_month / 10, kMonthX[0]);
    digit(m_month, kMonthX[1]);
    m_digits[10].Draw(dc, kSecondSeparatorX, kDateY);
    digit(m_day / 10, kDayX[0]);
    digit(m_day, kDayX[1]);
}

void CCameraThumbnail::DrawBackground(CDC* dc)
{
    using namespace camera_layout;
    // Order matters where areas meet: the selection covers the background, and date and thumbnail
    // are drawn over it.
    CPictureWnd::DrawBackground(dc);
    if (m_selected)
        dc->FillSolidRect(kSelection, RGB(255, 0, 0));
    if (m_hasEntry && (m_year || m_month || m_day))
        DrawDigits(dc);
    if (m_hasEntry && m_entryPicture)
        m_image.DrawAt(dc, kThumbnailAt);
}

LRESULT CCameraThumbnail::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        // A click on the selected cell changes nothing and is not reported; a double click is, as
        // it takes the picture.
        if (m_hasEntry && !m_selected)
            PostToOwner(WM_CHILD_NOTIFY, CELL_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_hasEntry)
            PostToOwner(WM_CHILD_NOTIFY, CELL_DBLCLK, m_index);
        return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- the screen -----------------------------------------------------------

CCameraDialog::CCameraDialog(CWnd* owner)
    : CScreenDialog(IDD_SCREEN_CAPTION, owner, DataPaths().GetScreenPicturePath(camera_layout::kPicture),
                    camera_layout::kFace, false)
{
    m_cache.fill(CameraCacheEntry {});
    PostToOwner(WM_CHILD_NOTIFY, NOTIFY_STEP_TITLE, reinterpret_cast<LPARAM>(acquire_layout::kCameraTitle));
}

CCameraDialog::~CCameraDialog()
{
    // The cells may still point at these pictures, but their destructor frees only images of their
    // own.
    for (CameraCacheEntry& e : m_cache) {
        std::free(e.picture);
        e.picture = nullptr;
    }
    if (m_cameraOpen)
        m_device.Close();
    // A picture taken that never reached an owner.
    std::free(m_takenPicture);
    m_facePicture.Free();
}

std::string CCameraDialog::TemporaryPath()
{
    return GetTempFolder() + "$J6JPEG$.JPG";
}

// Builds the screen, then opens the camera. Each failure restores the cursor, shows an error and
// ends the dialog before the timer is set, so no page is loaded without a camera. Where the camera
// is closed here, m_cameraOpen is cleared so that the destructor does not close it again.
void CCameraDialog::CreateControls()
{
    using namespace camera_layout;
    LoadPictureOrStandIn(m_facePicture, &acquire_art::CameraPicture);
    const PackedDib* dib = m_facePicture.GetPackedDib();
    for (size_t i = 0; i < kButtons.size(); ++i)
        m_buttons[i].CreateFromStrip(this, kButtons[i].id, BTN_FLAG_STANDARD, kButtons[i].at, dib, kButtons[i].strip, 0);
    for (int i = 0; i < kCellCount; ++i)
        m_cells[static_cast<size_t>(i)].Create(this, dib, i);
    Invalidate();

    SetCursorShape(CursorShape::Wait);
    if (!m_device.Create("", WS_DISABLED, RECT { 0, 0, 0, 0 }, this, 0) || m_device.Open(0, 0) < 0) {
        SetCursorShape(CursorShape::Arrow);
        ShowError(this, 1);
        EndDialog(IDCANCEL);
        return;
    }
    m_cameraOpen = 1;
    m_count = m_device.GetPictureCount();
    if (m_count <= 0) {
        SetCursorShape(CursorShape::Arrow);
        ShowError(this, 3);
        m_device.Close();
        m_cameraOpen = 0;
        EndDialog(IDCANCEL);
        return;
    }
    // The screen holds a hundred pictures: the newest ones, the last in the
    // camera's order, which are the ones a user comes for.
    m_firstPicture = std::max(0, m_count - kMaxPictures);
    // Cut only after m_firstPicture is worked out from the full count: 130 pictures give a first
    // of 30 and a count of 100.
    m_count = std::min(m_count, kMaxPictures);
    if (!m_picture.Create("CamPic", WS_DISABLED, RECT { 1, 1, 80, 61 }, this, kPictureControlId)) {
        SetCursorShape(CursorShape::Arrow);
        ShowError(this, 1);
        m_device.Close();
        m_cameraOpen = 0;
        EndDialog(IDCANCEL);
        return;
    }
    m_picture.SetEventSink([this](UINT control, int event, short argument) {
        if (control == kPictureControlId && event == CCamPicture::kProgressEvent)
            OnCameraProgress(argument);
    });
    SetCursorShape(CursorShape::Arrow);
    // The first page is loaded from the timer, so this method returns before the transfers begin.
    SetTimer(kStartTimer, 100);
}

// Start of the page with the last picture: 23 pictures give 20, and 20 give 10. It needs a count
// of at least 1, which CreateControls ensures; 0 would give -10.
int CCameraDialog::LastPageStart() const
{
    return ((m_count + 9) / 10 - 1) * 10;
}

void CCameraDialog::OnTimer(UINT_PTR id)
{
    if (id != kStartTimer)
        return;
    // Stopped at the first tick, as the page is to be loaded only once.
    KillTimer(kStartTimer);
    m_pageStart = LastPageStart();
    // The last picture's cell on its page: 23 pictures select cell 2, a full page of 20 selects
    // cell 9.
    m_selected = m_count % 10 == 0 ? 9 : m_count % 10 - 1;
    ShowPage(m_pageStart);
    m_cells[static_cast<size_t>(m_selected)].Select();
}

// Loads and shows up to ten pictures from start. Cells beyond the last picture are not touched, so
// they have to be cleared before the page changes.
void CCameraDialog::ShowPage(int start)
{
    SetCursorShape(CursorShape::Wait);
    for (int i = 0; i < camera_layout::kCellCount && start + i < m_count; ++i) {
        LoadThumbnail(start + i);
        m_cells[static_cast<size_t>(i)].SetEntry(m_cache[static_cast<size_t>(start + i)]);
    }
    SetCursorShape(CursorShape::Arrow);
    // The old cell is unmarked before m_selected can change. With 23 pictures, cell 5 does not
    // exist on the page from 20, and the selection moves to cell 2.
    m_cells[static_cast<size_t>(m_selected)].Unselect();
    if (start + m_selected >= m_count)
        m_selected = m_count % 10 == 0 ? 9 : m_count % 10 - 1;
    m_cells[static_cast<size_t>(m_selected)].Select();
}

// Fills one cache entry from the camera, at most once. The thumbnail goes through a temporary
// file, is scaled to the cell and kept as a process-heap block, which is why the destructor can
// use free.
void CCameraDialog::LoadThumbnail(int index)
{
    CameraCacheEntry& entry = m_cache[static_cast<size_t>(index)];
    if (entry.loaded)
        return;
    const std::string path = TemporaryPath();
    // The camera counts from 1: with m_firstPicture 30, index 0 is picture 31.
    m_picture.SetPictureNumber(static_cast<short>(m_firstPicture + index + 1));
    m_picture.SavePicture(1, path);
    ++m_thumbnailReads;
    if (BITMAPINFOHEADER* block = ReadCameraFile(path)) {
        // The reader's block is the process heap's and uncounted: the image takes it over counted.
        CGvLibBase::RegisterBlock(block);
        CGvDib24 full;
        if (full.Attach(block, 1)) {
            CGvDib24 small;
            if (small.CreateScaled(&full, camera_layout::kThumbnailWidth, camera_layout::kThumbnailHeight)) {
                if (PackedDib* scaled = small.Detach())
                    entry.picture = static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(scaled));
            }
        }
    }
    // Set even when no picture could be read, so a bad thumbnail is not fetched again each time
    // its page is shown.
    entry.loaded = 1;
    m_picture.EndThumbnail();
    entry.time = static_cast<std::int32_t>(m_picture.GetPictureTime());
}

void CCameraDialog::ClearCells()
{
    for (CCameraThumbnail& cell : m_cells)
        cell.Clear();
}

// The index is a cell on the current page, 0 to 9, not a picture number.
void CCameraDialog::SelectCell(int index)
{
    m_cells[static_cast<size_t>(m_selected)].Unselect();
    m_cells[static_cast<size_t>(index)].Select();
    m_selected = index;
}

void CCameraDialog::OnButtonClicked(int id)
{
    using namespace camera_layout;
    switch (id) {
    case kPreviousId:
        m_pageStart -= 10;
        if (m_pageStart < 0) {
            m_pageStart = LastPageStart();
            // Going back from the first page wraps to the last, which may be shorter. This cannot
            // hold when the count is a multiple of 10, as the last page is then full, so the
            // result is never -1.
            if (m_pageStart + m_selected >= m_count)
                m_selected = m_count % 10 - 1;
        }
        ClearCells();
        ShowPage(m_pageStart);
        break;
    case kNextId:
        m_pageStart += 10;
        // Going past the last page wraps to the first.
        if (m_pageStart >= m_count)
            m_pageStart = 0;
        ClearCells();
        ShowPage(m_pageStart);
        break;
    case kTakeId: TakeAndClose(); break;
    case kCancelId:
        if (m_cameraOpen)
            m_device.Close();
        m_cameraOpen = 0;
        EndDialog(IDCANCEL);
        break;
    default: break;
    }
}

void CCameraDialog::OnChildNotify(WPARAM code, LPARAM index)
{
    // The range is tested first, since the index goes straight into m_cells. Cells without a
    // picture cannot be selected or taken.
    if (index < 0 || index >= camera_layout::kCellCount || !m_cells[static_cast<size_t>(index)].HasEntry())
        return;
    if (code == CELL_CLICK) {
        SelectCell(static_cast<int>(index));
    } else if (code == CELL_DBLCLK) {
        SelectCell(static_cast<int>(index));
        TakeAndClose();
    }
}

// The owner has received the picture before the dialog ends. IDOK is returned even when the file
// could not be read; the owner then got a null picture.
void CCameraDialog::TakeAndClose()
{
    TakePicture();
    m_device.Close();
    m_cameraOpen = 0;
    EndDialog(IDOK);
}

void CCameraDialog::TakePicture()
{
    SetCursorShape(CursorShape::Wait);
    auto* wait = new CWaitDialog(this, &CCameraDialog::TakePictureJob, this);
    m_waitDialog = wait;
    // Set before DoModal, because the job reads it: first 30, page 20 and cell 4 make picture 55.
    m_pictureToTake = m_firstPicture + m_pageStart + m_selected + 1;
    wait->DoModal();
    delete wait;
    m_waitDialog = nullptr;
    PackedDib* picture = m_takenPicture;
    // Cleared so that the destructor does not free a block that now belongs to the owner, or is
    // freed here when there is none.
    m_takenPicture = nullptr;
    if (m_owner)
        m_owner->SendMessage(WM_CHILD_NOTIFY, NOTIFY_CAMERA_PICTURE, reinterpret_cast<LPARAM>(picture));
    else
        std::free(picture);
    SetCursorShape(CursorShape::Arrow);
}

int CCameraDialog::TakePictureJob(CWnd*, void* data)
{
    auto* self = static_cast<CCameraDialog*>(data);
    const std::string path = TemporaryPath();
    self->m_picture.SetPictureNumber(static_cast<short>(self->m_pictureToTake));
    self->m_picture.SavePicture(0, path);
    // Frees a picture left from an earlier run before the pointer is replaced.
    std::free(self->m_takenPicture);
    self->m_takenPicture = ReadCameraFile(path);
    return 0;
}

void CCameraDialog::OnCameraProgress(short percent)
{
    // Without a wait dialog, as while thumbnails are loaded, progress is ignored.
    if (m_waitDialog)
        m_waitDialog->SendMessage(WM_WAIT_PROGRESS, static_cast<WPARAM>(static_cast<std::intptr_t>(percent)), 0);
}

LRESULT CCameraDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CHILD_NOTIFY: OnChildNotify(wParam, lParam); return 0;
    default: return CScreenDialog::WindowProc(message, wParam, lParam);
    }
}

// Runs the dialog and returns IDOK or IDCANCEL. The picture itself reaches the owner as
// NOTIFY_CAMERA_PICTURE while this call is still running.
int RunCameraDialog(CWnd* owner)
{
    CCameraDialog dialog(owner);
    return dialog.DoModal();
}
