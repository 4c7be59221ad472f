// Crop tool. Layer 0 is the checkerboard, layer 1 a copy of the whole screen
// copy (its crop left out, so the selection can grow back over all of it),
// layer 2 the selection mask that clips layer 1.
#include "document/PhotoTrimTool.h"

#include <algorithm>
#include <cmath>

#include "document/CardDocument.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDibMask.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"

namespace {

// Lets the user choose a crop by moving a mask over a scaled copy of the photo. Create builds the
// window and remembers the crop twice: in picture pixels, and in window pixels counted from the
// picture layer's corner. PictureToView and ViewToPicture convert between the two by the layer's
// scale. Apply turns the selection back into picture pixels and sets it as the view rectangle of
// the screen copy and of the full photo. PhotoToolRow and NewCheckerboardWindow are shared with
// other photo tools.
constexpr int kChequerSide = 10;
constexpr std::uint32_t kChequerGrey = 0xFFC8C8C8u;
constexpr std::uint32_t kChequerWhite = 0xFFFFFFFFu;

constexpr int kLayerPicture = 1;
constexpr int kLayerSelection = 2;
// Photo pixels outside the selection are drawn at about half strength.
constexpr int kOutsideSelection = 128;

int Round(double v)
{
    return static_cast<int>(std::lround(v));
}

}  // namespace

CGvDib24* NewCheckerboard(int width, int height)
{
    auto* board = new CGvDib24;
    if (!board->Create(width, height, kChequerWhite)) {
        delete board;
        return nullptr;
    }
    // Integer division gives the square's column and row; an even sum is grey. Pixel (0, 0) is
    // grey, (10, 0) white and (10, 10) grey again.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / kChequerSide + y / kChequerSide) % 2 == 0)
                board->SetPixel(x, y, kChequerGrey);
    return board;
}

std::unique_ptr<CGvLayerWindow> NewCheckerboardWindow(CWnd* parent, int x, int y, int size)
{
    auto window = std::make_unique<CGvLayerWindow>(parent, x, y, size, size);
    window->canvas.SetLayer(0, GV_LAYER_DIB24, 0, 0, size, size, NewCheckerboard(size, size));
    window->canvas.SetLayerLocked(0, 1);
    return window;
}

// Returns -1 unless there is a card window, the slot is one of the two photo slots and its row has
// a non-empty screen copy, so callers can use the document without further checks once the row is
// 0 or more.
int PhotoToolRow(const CCardDocument* document, int slot)
{
    if (!document || !document->GetLayerWindow() || (slot != CARD_ROW_PHOTO1 && slot != CARD_ROW_PHOTO2))
        return -1;
    const int row = document->SlotToRow(slot);
    const CGvDib24* screen = document->GetScreenCopy(row);
    return screen && !screen->IsEmptyImage() ? row : -1;
}

CPhotoTrimTool::CPhotoTrimTool() = default;
CPhotoTrimTool::~CPhotoTrimTool() = default;

bool CPhotoTrimTool::HasCard()
{
    // The card's window is asked for afresh: a load may have replaced it.
    if (!m_document || !m_cardWindow)
        return false;
    // The old pointer only served as a sign that Create had succeeded; it is replaced here before
    // anyone uses it.
    m_cardWindow = m_document->GetLayerWindow();
    return m_cardWindow && m_window;
}

bool CPhotoTrimTool::Create(CWnd* parent, int x, int y, int slot, CCardDocument* document)
{
    m_window.reset();
    m_document = document;
    m_cardWindow = nullptr;
    m_row = PhotoToolRow(document, slot);
    m_crop.SetEmpty();
    m_cropView.SetEmpty();
    m_wholePicture.SetEmpty();
    if (m_row < 0)
        return false;
    CGvDib24* screen = document->GetScreenCopy(m_row);
    auto* picture = new CGvDib24;
    if (!picture->Copy(screen)) {  // a plain copy: the block without the crop
        delete picture;
        m_row = -1;
        return false;
    }
    m_cardWindow = document->GetLayerWindow();
    m_cardWindow->SelectLayer(m_row, 1);

    m_window = NewCheckerboardWindow(parent, x, y, kPhotoToolSize);
    CGvLayerCanvas& canvas = m_window->canvas;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    canvas.SetLayerFit(kLayerPicture, GV_LAYER_DIB24, 0, 0, kPhotoToolSize, kPhotoToolSize, w, h, picture);
    canvas.SetLayerLocked(kLayerPicture, 1);
    canvas.SetLayerMask(kLayerPicture, kLayerSelection);
    canvas.SetOutsideMaskValue(kOutsideSelection);

    const CGvRect whole(0, 0, w, h);
    m_crop = whole;
    if (screen->HasViewRect()) {
        screen->GetViewRect(m_crop);
        m_crop.Intersect(whole);
        if (m_crop.IsEmpty() || m_crop.Width() <= 0 || m_crop.Height() <= 0)
            m_crop = whole;
    }
    // PictureToView reads the scale from the picture layer, so both calls have to come after
    // SetLayerFit.
    m_cropView = PictureToView(m_crop);
    m_wholePicture = PictureToView(whole);

    auto* selection = new CGvDibMask;
    // The mask is a full 255 throughout; the selection's size and place come from its layer
    // rectangle alone.
    selection->Create(kPhotoToolSize, kPhotoToolSize, 255u);
    const GvLayer& p = canvas.layers[kLayerPicture];
    canvas.SetLayer(kLayerSelection, GV_LAYER_MASK, p.x + m_cropView.left, p.y + m_cropView.top, m_cropView.Width(),
                    m_cropView.Height(), selection);

    m_window->SetTool(GV_TOOL_MOVE);
    m_window->SelectLayer(kLayerSelection, 1);
    m_window->Redraw(1);
    return true;
}

// Scales the edges, not the width. A picture 1000 wide shown 240 wide has scale 0.24: a crop from
// 100 to 103 becomes 24 to 25, while one from 100 to 101 would round to 24 on both sides and is
// widened to 25.
CGvRect CPhotoTrimTool::PictureToView(const CGvRect& r) const
{
    const GvLayer& p = m_window->canvas.layers[kLayerPicture];
    const CGvViewDib* picture = p.dib24;
    if (!picture || picture->GetWidth() < 1 || picture->GetHeight() < 1)
        return CGvRect();
    const double sx = static_cast<double>(p.width) / picture->GetWidth();
    const double sy = static_cast<double>(p.height) / picture->GetHeight();
    const int left = Round(r.left * sx), top = Round(r.top * sy);
    // Never narrower than one pixel, so the selection stays something to grab.
    return CGvRect(left, top, std::max(left + 1, Round(r.right * sx)), std::max(top + 1, Round(r.bottom * sy)));
}

// Takes edges counted from the picture layer's corner and clips the result to the picture. It does
// not exactly undo PictureToView: at scale 0.24, picture column 103 is shown at 25, which comes
// back as 104.
CGvRect CPhotoTrimTool::ViewToPicture(int left, int top, int right, int bottom) const
{
    const GvLayer& p = m_window->canvas.layers[kLayerPicture];
    const CGvViewDib* picture = p.dib24;
    if (!picture || p.width < 1 || p.height < 1)
        return CGvRect();
    const double sx = static_cast<double>(p.width) / picture->GetWidth();
    const double sy = static_cast<double>(p.height) / picture->GetHeight();
    CGvRect r(Round(left / sx), Round(top / sy), Round(right / sx), Round(bottom / sy));
    r.Intersect(0, 0, picture->GetWidth(), picture->GetHeight());
    return r;
}

void CPhotoTrimTool::MoveSelection(const CGvRect& view)
{
    if (!m_window || view.IsEmpty())
        return;
    CGvLayerCanvas& canvas = m_window->canvas;
    const GvLayer& p = canvas.layers[kLayerPicture];
    canvas.MoveResizeLayer(kLayerSelection, p.x + view.left, p.y + view.top, view.Width(), view.Height(), 0);
    m_window->SelectLayer(kLayerSelection, 1);
    m_window->Redraw(1);
}

// Returns to the crop found by Create or, after a successful Apply, to the one applied last.
void CPhotoTrimTool::ResetSelection()
{
    MoveSelection(m_cropView);
}

void CPhotoTrimTool::SelectWholePicture()
{
    MoveSelection(m_wholePicture);
}

void CPhotoTrimTool::Apply()
{
    if (!HasCard())
        return;
    CGvDib24* screen = m_document->GetScreenCopy(m_row);
    const CGvLayerCanvas& canvas = m_window->canvas;
    const GvLayer& p = canvas.layers[kLayerPicture];
    const GvLayer& s = canvas.layers[kLayerSelection];
    if (!screen || p.IsEmpty() || s.IsEmpty() || !p.dib24)
        return;
    // The screen copy must still be the picture the tool shows.
    if (screen->GetWidth() != p.dib24->GetWidth() || screen->GetHeight() != p.dib24->GetHeight())
        return;

    const int left = s.x - p.x, top = s.y - p.y;
    CGvRect crop;
    // All four values are compared with the remembered rectangle. Converting an unmoved selection
    // would let rounding shift the crop by a few pixels each time the dialog is confirmed.
    if (left == m_cropView.left && top == m_cropView.top && s.width == m_cropView.Width()
        && s.height == m_cropView.Height()) {
        crop = m_crop;  // not moved: the crop stays exactly as it was
    } else {
        // A selection partly off the picture is clipped to it. One wholly off it returns here,
        // before either image or the card has been changed.
        crop = ViewToPicture(left, top, left + s.width, top + s.height);
        if (crop.IsEmpty() || crop.Width() <= 0 || crop.Height() <= 0)
            return;  // the selection lies off the picture
    }

    screen->SetViewRect(crop.left, crop.top, crop.right, crop.bottom);
    if (CGvDib24* full = m_document->GetFullPhoto(m_row)) {
        CGvRect f(crop);
        // With a full photo 2001 wide and a screen copy 1000 wide, a right edge of 900 becomes
        // 1800, but one of 1000 becomes 2001 instead of 2000.
        if (m_document->IsHalved(m_row)) {
            // An odd full size leaves a last row or column the screen copy
            // lacks: a crop reaching the screen copy's edge reaches the photo's.
            f.Set(crop.left * 2, crop.top * 2,
                  crop.right >= screen->GetWidth() ? full->GetWidth() : crop.right * 2,
                  crop.bottom >= screen->GetHeight() ? full->GetHeight() : crop.bottom * 2);
        }
        f.Intersect(0, 0, full->GetWidth(), full->GetHeight());
        if (!f.IsEmpty() && f.Width() > 0 && f.Height() > 0)
            full->SetViewRect(f.left, f.top, f.right, f.bottom);
    }
    CGvLayerCanvas& card = m_cardWindow->canvas;
    // The crop was set on the image itself, not through the canvas, so the row is marked by hand
    // before the redraw.
    card.SetLayerDirty(m_row, 1);
    card.modified = 1;  // a new crop is an edit the card must not lose unsaved
    m_cardWindow->Redraw(0);

    // The applied crop becomes the new starting point, so a second Apply without a move keeps it
    // exactly. The view rectangle is stored as the selection stands, even where it reaches past
    // the picture, because the comparison above uses the layer's raw position.
    m_crop = crop;
    m_cropView = CGvRect(left, top, left + s.width, top + s.height);
}
