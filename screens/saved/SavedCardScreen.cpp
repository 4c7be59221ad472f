// An empty save folder (at the start or after a change of folder) shows an
// empty page without page digits, and open, delete and the page buttons do
// nothing then: no catalogue index is ever formed from an empty list. A card
// is deleted only after the question and only by the path of the selected
// entry; a file that will not go away is reported rather than listed as gone.
#include "screens/saved/SavedCardScreen.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/CardApp.h"
#include "app/FolderBrowser.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/Text.h"
#include "platform/gdi/DC.h"
#include "platform/window/DCs.h"
#include "screens/saved/SavedCardLayout.h"

namespace {

using namespace saved_card_layout;

constexpr UINT_PTR kScanTimer = 1;
constexpr int kQuestionDeleteCard = 11;
constexpr int kErrorNoCards = 12;
constexpr int kErrorFailed = 18;

// Draws only the last decimal digit of `value`, so a caller can pass a number that is merely
// divided down: 202 draws a 2. A negative value draws 0.
void DrawDigit(CDC* dc, const DigitPictures& digits, int value, int x, int y)
{
    digits[static_cast<size_t>(std::max(0, value) % 10)].Draw(dc, x, y);
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointers that cells and preview
// dialogs hold to it stay valid.
CSavedCardCatalog& SavedCardCatalog()
{
    static CSavedCardCatalog catalog;
    return catalog;
}

// Counting is therefore not a plain read: it scans the folders again, and a catalogue index kept
// from before a count may name another card after it.
void ConnectSavedCardCatalog(CCardSettings& settings)
{
    settings.SetSavedCardCounter(
        [](const std::vector<std::string>& folders) { return SavedCardCatalog().Scan(folders); });
}

// ---- cell ----

CSavedCardCell::~CSavedCardCell()
{
    m_thumbnail.Free();
}

// `index` is the cell's place on the page, not a catalogue index; it comes back to the owner with
// each click. The catalogue is only pointed to, so it must outlive the cell.
bool CSavedCardCell::Create(CWnd* owner, const CDibImage& background, const CDibImage& strip, POINT position,
                            const RECT& source, CSavedCardCatalog* catalog, int index)
{
    m_catalog = catalog;
    m_index = index;
    CutDigits(m_digits, strip, kCellDigits);
    return CreateFromDibRect(owner, background.GetPackedDib(), position, source);
}

// Everything that decides what is drawn is reset first, so a card that cannot be read leaves a
// cell with background only. The highlight goes too, which is why callers highlight the selection
// after loading and not before.
void CSavedCardCell::Load(int cardIndex)
{
    m_holdsCard = false;
    m_highlighted = false;
    m_thumbnail.Free();
    m_title.fill('\0');
    PackedDib* thumbnail = m_catalog ? m_catalog->LoadInfo(cardIndex, &m_orientation, m_title.data(), &m_year,
                                                           &m_month, &m_day, static_cast<int>(m_title.size()))
                                     : nullptr;
    // DrawTitle and GetTitle read up to the terminator, so one is forced even when the title fills
    // the whole array.
    m_title.back() = '\0';
    m_holdsCard = TakeLibraryPicture(m_thumbnail, thumbnail);
    Redraw();
}

// Unlike Load, this does not draw; the caller has to invalidate the cell for the old card to
// disappear.
void CSavedCardCell::Clear()
{
    m_holdsCard = false;
    m_highlighted = false;
    m_thumbnail.Free();
    m_title.fill('\0');
    m_orientation = 0;
    m_year = m_month = m_day = 0;
}

void CSavedCardCell::DrawDate(CDC* dc)
{
    // Four digit places are drawn, so the year is held to 0..9999. For 2024 the quotients are 2,
    // 20, 202 and 2024, and DrawDigit takes the last digit of each: 2, 0, 2, 4.
    const int year = std::clamp(m_year, 0, 9999);
    for (int i = 0, divisor = 1000; i < 4; ++i, divisor /= 10)
        DrawDigit(dc, m_digits, year / divisor, kYearX[i], kDateY);
    m_digits[10].Draw(dc, kDateSeparatorX[0], kDateY);
    DrawTwoDigits(dc, m_digits, std::clamp(m_month, 0, 99), kMonthX, kDateY);
    m_digits[10].Draw(dc, kDateSeparatorX[1], kDateY);
    DrawTwoDigits(dc, m_digits, std::clamp(m_day, 0, 99), kDayX, kDateY);
}

void CSavedCardCell::DrawTitle(CDC* dc)
{
    QPainter* painter = dc->GetPainter();
    if (!painter)
        return;
    // Left and top aligned, broken only at line ends, clipped to the box.
    const QRect box(kTitleBox.left, kTitleBox.top, kTitleBox.right - kTitleBox.left, kTitleBox.bottom - kTitleBox.top);
    // Clip, font and pen are put back by the restore below, so that the thumbnail drawn next is
    // not cut to the title box. The box is intersected with the clip already set, so painting
    // stays inside the area being updated.
    painter->save();
    painter->setClipRect(box, Qt::IntersectClip);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(Qt::black);
    QString text = DecodeAnsiText(std::string(m_title.data()));
    // A carriage return and line feed pair becomes one line end before the text is laid out.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

// The order matters: the red goes over the background and the thumbnail over the red, leaving a
// red border. For a wide card the red starts at (18, 42) and the thumbnail at (20, 44), so two
// pixels show at the left and top.
void CSavedCardCell::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    if (!m_holdsCard)
        return;
    DrawDate(dc);
    DrawTitle(dc);
    const bool wide = m_orientation == 0;
    if (m_highlighted)
        FillHighlight(dc, wide ? kWideHighlight : kTallHighlight);
    m_thumbnail.DrawAt(dc, wide ? kWideThumbAt : kTallThumbAt);
}

// An empty cell swallows clicks, so the owner hears only from cells that hold a card. The message
// carries the place on the page; the owner adds the first index of the page to get the entry.
LRESULT CSavedCardCell::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONUP:
        if (m_holdsCard)
            PostToOwner(WM_CELL_CLICK, CELL_CLICK, m_index);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (m_holdsCard)
            PostToOwner(WM_CELL_CLICK, CELL_DBLCLK, m_index);
        return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- preview ----

CSavedCardZoomDialog::CSavedCardZoomDialog(CWnd* owner, CSavedCardCatalog* catalog, int entry, int orientation)
    : CPreviewDialog(owner, kZoomPicture, template_layout::kZoomButtons)
    , m_catalog(catalog)
    , m_entry(entry)
    , m_orientation(orientation)
{
}

// Orientation 0 is the wide card here as in the cells. Without a catalogue the preview is given a
// null picture.
void CSavedCardZoomDialog::LoadPreview(CDibImage& preview, POINT& at)
{
    at = m_orientation == 0 ? template_layout::kWidePreviewAt : template_layout::kTallPreviewAt;
    TakeLibraryPicture(preview, m_catalog ? m_catalog->LoadPreview(m_entry) : nullptr);
}

// ---- screen ----

CSavedCardScreen::CSavedCardScreen()
    : CListScreen(kCellsPerPage)
{
}

bool CSavedCardScreen::Create(CWnd* owner)
{
    return CreateFromFile(owner, ScreenPicturePath(kBackground));
}

CPictureButton* CSavedCardScreen::GetButton(int id)
{
    return FindButton(m_buttons, id);
}

// The strip is needed only while the buttons and digits are cut from it. The folder is not scanned
// here but on the first timer tick, so creating the screen does not wait for the disk.
void CSavedCardScreen::CreateControls()
{
    CDibImage strip;
    LoadScreenPicture(strip, kStrip);
    CreateButtons(this, kButtons, m_buttons, strip);
    CutDigits(m_digits, strip, kScreenDigits);
    for (int i = 0; i < kCellsPerPage; ++i)
        m_cells[static_cast<size_t>(i)].Create(this, m_picture, strip, kCellAt[i], kCellSource[i],
                                               &SavedCardCatalog(), i);
    SetTimer(kScanTimer, kScanTimerMs);
}

// Counting scans the folder, and the new count opens the last page on its last entry. `m_scanned`
// has to be set before ShowPage, because DrawDigits draws nothing until then. The highlight comes
// last, since loading a cell clears it.
void CSavedCardScreen::Rescan(bool reportEmpty)
{
    TellSaveFolderOnce(theApp().settings, this);
    m_list.OpenOnLast(theApp().settings.CountSavedCards());
    m_scanned = true;
    ShowPage();
    if (m_list.IsEmpty()) {
        if (reportEmpty)
            ShowError(this, kErrorNoCards);
        return;
    }
    HighlightSelection();
}

void CSavedCardScreen::OnTimer()
{
    // The timer is meant to fire once. It is stopped before the scan, which may put up an error
    // message, so that no further tick starts another scan meanwhile.
    KillTimer(kScanTimer);
    Rescan(true);
}

// Cells past the last entry are emptied: with 10 cards and `first` at 8, cells 0 and 1 load
// entries 8 and 9 while cells 2 and 3 are cleared. Load redraws its own cell, but Clear does not,
// hence the Invalidate.
void CSavedCardScreen::ShowPage()
{
    SetCursorShape(CursorShape::Wait);
    for (int i = 0; i < kCellsPerPage; ++i) {
        CSavedCardCell& cell = m_cells[static_cast<size_t>(i)];
        if (m_list.HoldsIndex(m_list.first + i)) {
            cell.Load(m_list.first + i);
        } else {
            cell.Clear();
            cell.Invalidate();
        }
    }
    SetCursorShape(CursorShape::Arrow);
    if (m_list.IsEmpty()) {
        // Whatever the digits showed before goes.
        InvalidateRect(&kPageDigitArea);
        return;
    }
    // The digits lie on the screen itself, not in a cell, so reloading the cells does not renew
    // them.
    CClientDC dc(this);
    DrawDigits(&dc);
}

// Shared by painting and by ShowPage. Before the scan there is no count to show, and an empty list
// would read as page 1 of 0.
void CSavedCardScreen::DrawDigits(CDC* dc)
{
    if (m_scanned && !m_list.IsEmpty())
        DrawPageDigits(dc, m_digits, m_list.CurrentPage(), m_list.PageCount(), kPageDigitX, kPageDigitY);
}

void CSavedCardScreen::DrawBackground(CDC* dc)
{
    CPictureWnd::DrawBackground(dc);
    DrawDigits(dc);
}

// Call this after ShowPage: the orientation is copied from what the cell has loaded.
void CSavedCardScreen::HighlightSelection()
{
    if (m_list.IsEmpty())
        return;
    CSavedCardCell& cell = m_cells[static_cast<size_t>(m_list.cell)];
    cell.Highlight();
    m_orientation = cell.GetOrientation();
}

// The place on the page is kept where it can be. With 10 cards and entry 7 selected (`first` 4,
// cell 3), going forward gives `first` 8, and the cell drops to 1, which is entry 9.
void CSavedCardScreen::TurnPage(bool forward)
{
    if (m_list.IsEmpty())
        return;
    if (forward)
        m_list.Next();
    else
        m_list.Previous();
    ShowPage();
    UnhighlightAll(m_cells);
    HighlightSelection();
}

// The path is remembered before the preview opens, so GetSelectedPath changes even when the
// preview is cancelled. The settings are written only after OK, and before the owner is asked to
// switch to the editor, which can then find title, orientation and path in place.
void CSavedCardScreen::OpenSelected()
{
    if (m_list.IsEmpty() || !m_list.HoldsIndex(m_list.Selected()))
        return;
    CSavedCardCell& cell = m_cells[static_cast<size_t>(m_list.cell)];
    // A card whose file can no longer be read shows no thumbnail: nothing to open.
    if (!cell.HoldsCard())
        return;
    CSavedCardCatalog& catalog = SavedCardCatalog();
    char path[kCataloguePathBytes];
    catalog.GetFilePath(m_list.Selected(), path, sizeof path);
    m_path = path;
    m_orientation = cell.GetOrientation();
    CSavedCardZoomDialog dialog(this, &catalog, m_list.Selected(), m_orientation);
    if (dialog.DoModal() != IDOK)
        return;
    CCardSettings& settings = theApp().settings;
    settings.SetCardTitle(cell.GetTitle());
    settings.SetSavedCardOrientation(m_orientation);
    settings.SetSavedCardPath(m_path.c_str());
    PostToOwner(WM_STAGE_SWITCH, STAGE_CARD_EDITOR, 0);
}

void CSavedCardScreen::DeleteSelected()
{
    if (m_list.IsEmpty() || !m_list.HoldsIndex(m_list.Selected()))
        return;
    // Only the answer 0 goes on to delete.
    if (ShowMessage(this, kQuestionDeleteCard) != 0)
        return;
    char path[kCataloguePathBytes];
    SavedCardCatalog().GetFilePath(m_list.Selected(), path, sizeof path);
    m_path = path;
    // A failed remove counts as an error only if the file is still there; one that had already
    // gone is as good as deleted. After an error the code still goes on to recount, so the page
    // shows what the folder really holds.
    if (m_path.empty() || (std::remove(path) != 0 && QFile::exists(QFile::decodeName(path))))
        ShowError(this, kErrorFailed);
    // This must come before KeepAfterRemoval, which may move `m_list.cell` to another cell.
    m_cells[static_cast<size_t>(m_list.cell)].Unhighlight();
    m_list.KeepAfterRemoval(theApp().settings.CountSavedCards());
    ShowPage();
    HighlightSelection();
}

// Until the new folder has passed the checks nothing is changed, so cancelling or a refusal leaves
// the old folder and its page as they were.
void CSavedCardScreen::ChangeFolder()
{
    CCardSettings& settings = theApp().settings;
    char chosen[CCardSettings::kPathSize] {};
    if (BrowseForFolder(chosen, this, nullptr, settings.GetSavePath(), "", 0) != 1)
        return;
    std::string folder = chosen;
    if (folder.empty())
        return;
    // The slash is added before the length is tested because it takes a byte of the path too. The
    // limit is 227, so a folder of 227 bytes without a final slash becomes 228 and is refused.
    if (folder.back() != '/')
        folder += '/';
    // The cards' own names must still fit the catalogue's paths.
    if (static_cast<int>(folder.size()) > kMaxFolderBytes) {
        ShowError(this, kErrorFailed);
        return;
    }
    settings.SetSavePath(folder.c_str());
    UnhighlightAll(m_cells);
    Rescan(true);
    InvalidateRect(&kPageDigitArea);
}

void CSavedCardScreen::OnButtonClicked(int id)
{
    switch (id) {
    case kOpen: OpenSelected(); break;
    case kBack: PostToOwner(WM_STAGE_SWITCH, STAGE_MAIN_MENU, 0); break;
    case kChangeFolder: ChangeFolder(); break;
    case kDelete: DeleteSelected(); break;
    case kPrevious: TurnPage(false); break;
    case kNext: TurnPage(true); break;
    default: break;
    }
}

// The cell number is checked against both the page and the list, as the last page may have
// unfilled cells.
void CSavedCardScreen::OnCellClick(WPARAM code, LPARAM cell)
{
    if (code != CELL_CLICK && code != CELL_DBLCLK)
        return;
    if (cell < 0 || cell >= kCellsPerPage || !m_list.HoldsIndex(m_list.first + static_cast<int>(cell)))
        return;
    // The old cell is found through `m_list.cell`, so its highlight goes before the selection
    // moves. A double click selects in the same way first, so that OpenSelected works on the cell
    // that was hit.
    m_cells[static_cast<size_t>(m_list.cell)].Unhighlight();
    m_list.cell = static_cast<int>(cell);
    HighlightSelection();
    if (code == CELL_DBLCLK)
        OpenSelected();
}

LRESULT CSavedCardScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kScanTimer)
            OnTimer();
        return 0;
    case WM_BUTTON_PRESSED: return 0;
    case WM_BUTTON_CLICKED: OnButtonClicked(static_cast<int>(wParam)); return 0;
    case WM_CELL_CLICK: OnCellClick(wParam, lParam); return 0;
    default: return CPictureWnd::WindowProc(message, wParam, lParam);
    }
}
