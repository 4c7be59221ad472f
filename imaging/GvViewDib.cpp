// The view image: a copy of the shown part of the picture at the size it is
// shown, resampled (nearest neighbour, the scale kept in doubles and truncated)
// only where the picture changed since the last update.
#include "imaging/GvViewDib.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "imaging/GvDibMask.h"
#include "imaging/GvPickRow.h"

CGvViewDib::CGvViewDib() = default;
CGvViewDib::~CGvViewDib() = default;

// The view image becomes owned here. If both images hold a block it is filled at once; a new one
// without a block makes Update return early, so it stays empty until SetViewSize or SetViewRect
// gives it one.
void CGvViewDib::SetViewImage(std::unique_ptr<CGvViewDib> image)
{
    m_viewImage = std::move(image);
    UpdateView(1);
}

std::unique_ptr<CGvViewDib> CGvViewDib::DetachViewImage()
{
    return std::move(m_viewImage);
}

void CGvViewDib::GetViewRect(CGvRect& out) const
{
    out.Set(m_viewRect);
}

void CGvViewDib::UpdateView(BYTE whole)
{
    Update(whole, false);
}

void CGvViewDib::UpdateViewByPixel(BYTE whole)
{
    Update(whole, true);
}

// i and j count from the view's own corner, not from d's, so a partial update picks the same
// source pixels as a whole one. With a scale of 2.0 and s.left 10, view column 5 reads int(2.5) +
// 10 = image column 12.
void CGvViewDib::ResamplePixels(CGvViewDib& view, const CGvRect& d, const CGvRect& s)
{
    for (int i = d.top; i < d.bottom; ++i) {
        // The clamp keeps a quotient that rounds up to the shown height on the last shown row.
        const int sy = std::min(static_cast<int>(i / m_scaleY) + s.top, s.bottom - 1);
        for (int j = d.left; j < d.right; ++j) {
            const int sx = std::min(static_cast<int>(j / m_scaleX) + s.left, s.right - 1);
            view.SetPixel(j, i, GetPixel(sx, sy));
        }
    }
}

// Zero bytesPerPixel tells ResampleRows that the pixels can't be reached as plain rows. The type
// test is exact, so a class derived from CGvDibMask doesn't pass it.
CGvSurface::PixelRows CGvViewDib::ViewRows()
{
    const PixelRows rows = DirectRows();
    if (rows.bytesPerPixel != 0)
        return rows;
    // The mask's accessors are plain byte stores too.
    if (typeid(*this) == typeid(CGvDibMask))
        return OwnRows(8);
    return {};
}

// Refuses before it writes anything, so Update can fall back to ResamplePixels with the view
// untouched. The rectangles are checked against both images because the loops below use raw
// pointers without further bounds checks.
bool CGvViewDib::ResampleRows(CGvViewDib& view, const CGvRect& d, const CGvRect& s)
{
    const PixelRows from = ViewRows();
    const PixelRows to = view.ViewRows();
    const int bytes = from.bytesPerPixel;
    if (bytes == 0 || to.bytesPerPixel != bytes || d.left < 0 || d.top < 0 || d.right > to.width || d.bottom > to.height
        || s.left < 0 || s.top < 0 || s.right > from.width || s.bottom > from.height)
        return false;
    // The same nearest-neighbour columns as the per-pixel loop, worked out once.
    std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(d.right - d.left));
    // The table holds byte offsets into a source row: with 3 bytes a pixel, a scale of 0.5 and
    // s.left 4, view column 3 gives (6 + 4) x 3 = 30.
    for (int j = d.left; j < d.right; ++j)
        columns[static_cast<std::size_t>(j - d.left)]
            = static_cast<std::ptrdiff_t>(std::min(static_cast<int>(j / m_scaleX) + s.left, s.right - 1)) * bytes;
    const std::size_t rowBytes = columns.size() * static_cast<std::size_t>(bytes);
    // No source row is -1, so the first pass always picks its pixels. lastRow points at a finished
    // row of the view, not at the source: at a vertical scale of 3.0, view rows 1 and 2 are copied
    // from view row 0.
    int lastSy = -1;
    const BYTE* lastRow = nullptr;
    for (int i = d.top; i < d.bottom; ++i) {
        const int sy = std::min(static_cast<int>(i / m_scaleY) + s.top, s.bottom - 1);
        BYTE* out = to.Row(i) + static_cast<std::ptrdiff_t>(d.left) * bytes;
        if (sy == lastSy) {
            std::memcpy(out, lastRow, rowBytes);  // a row shown twice: copy it
            continue;
        }
        const BYTE* in = from.Row(sy);
        switch (bytes) {
        case 1:
            for (std::size_t k = 0; k < columns.size(); ++k)
                out[k] = in[columns[k]];
            break;
        case 3:
            GvPickRow24<1>(out, in, columns.data(), columns.size(), static_cast<std::ptrdiff_t>(from.width) * 3);
            break;
        default:
            for (std::size_t k = 0; k < columns.size(); ++k)
                std::memcpy(out + 4 * k, in + columns[k], 4);
            break;
        }
        lastSy = sy;
        lastRow = out;
    }
    // The rows were written past SetPixel, so the view has to be told that its pixels changed.
    view.NotePixelsChanged();
    return true;
}

// Brings the view up to date: whole = 1 redraws all of it, other values only what the image's
// dirty rectangle covers. The scales are set before any resampling, and ViewToImage and
// ImageToView use them afterwards.
void CGvViewDib::Update(BYTE whole, bool byPixel)
{
    if (!m_viewImage || !m_block || !m_viewImage->m_block)
        return;
    // The base class must be named here: this class's own IsDirty goes through GetDrawTarget,
    // which calls UpdateView and would come back here without end. The same holds for GetDirtyRect
    // below.
    if (!CGvSurface::IsDirty() && whole != 1)
        return;
    CGvRect v;
    m_viewImage->GetBounds(v);
    CGvRect s;
    GetBounds(s);
    if (!m_viewRect.IsEmpty()) {
        // The trim is stored, so a view rectangle cut down by a smaller picture stays cut when a
        // larger one follows.
        m_viewRect.Intersect(s);
        // A view rectangle left over from a picture that no longer reaches it
        // shows the whole picture instead of sampling outside it.
        if (m_viewRect.IsEmpty() || m_viewRect.Width() <= 0 || m_viewRect.Height() <= 0)
            m_viewRect.SetEmpty();
        else
            s.Set(m_viewRect);
    }
    // A view 200 wide that shows 100 image columns has a scale of 2.0.
    m_scaleX = static_cast<double>(v.Width()) / s.Width();
    m_scaleY = static_cast<double>(v.Height()) / s.Height();

    CGvRect d;
    if (whole == 1) {
        d.Set(v);
    } else {
        CGvRect p;
        CGvSurface::GetDirtyRect(p);
        p.Intersect(s);
        // A change outside the shown part leaves the view as it is, but is still committed so that
        // the next update doesn't look at it again.
        if (p.IsEmpty()) {
            CGvSurface::CommitDirty();
            return;
        }
        // Both edges are truncated, so the far one gets one more pixel to cover a partly touched
        // column or row. At a scale of 1.5, image columns 1 to 3 (right edge excluded) become view
        // columns 1 to 5; the intersection then cuts what passes the view's edge.
        d.Set(static_cast<int>((p.left - s.left) * m_scaleX), static_cast<int>((p.top - s.top) * m_scaleY),
              static_cast<int>((p.right - s.left) * m_scaleX) + 1, static_cast<int>((p.bottom - s.top) * m_scaleY) + 1);
        d.Intersect(v);
    }
    if (!d.IsEmpty()) {
        CGvViewDib& view = *m_viewImage;
        if (byPixel || !ResampleRows(view, d, s))
            ResamplePixels(view, d, s);
        // Joined with what the view already had marked, so areas from earlier updates that haven't
        // been drawn yet aren't lost.
        CGvRect viewDirty;
        view.CGvSurface::GetDirtyRect(viewDirty);
        viewDirty.Union(d);
        view.CGvSurface::SetDirtyRect(viewDirty);
    }
    // The image's changes now live on as the view's dirty rectangle, which is the one DrawView
    // reads.
    CGvSurface::CommitDirty();
}

// FALSE means there is no view image object or the size is below 1.
BOOL CGvViewDib::SetViewSize(int width, int height)
{
    if (!m_viewImage)
        return FALSE;
    // At the picture's own size the picture itself is shown. A trimmed picture
    // keeps its view image even at the trimmed size, so the trim stays visible.
    if (m_viewRect.IsEmpty() && width == m_width && height == m_height) {
        // Without a block in the view image, GetDrawTarget returns this image.
        m_viewImage->CGvDib::Free();
        return TRUE;
    }
    if (width < 1 || height < 1)
        return FALSE;  // the view stays as it was
    m_viewImage->CreateBlank(width, height, m_bitsPerPixel);
    // The new block is blank and the image may have nothing marked dirty, so a partial update
    // could leave it empty.
    UpdateView(1);
    return TRUE;
}

// Without a picture the rectangle is kept as given, and Update trims it once there is one.
void CGvViewDib::SetViewRect(int left, int top, int right, int bottom)
{
    m_viewRect.Set(left, top, right, bottom);
    if (!m_block)
        return;
    m_viewRect.Intersect(m_bounds);
    if (m_viewImage) {
        // The trimmed part is stretched over the picture's full size: 50 of 100 columns shown give
        // a scale of 2.0.
        if (!m_viewImage->m_block)
            m_viewImage->CreateBlank(m_width, m_height, m_bitsPerPixel);
        UpdateView(1);
    }
}

// A view of the picture's own size has no use without a trim, so its block is freed and the
// picture itself is shown again.
void CGvViewDib::ClearViewRect()
{
    m_viewRect.SetEmpty();
    if (!m_block || !m_viewImage)
        return;
    if (m_viewImage->m_width == m_width && m_viewImage->m_height == m_height)
        m_viewImage->CGvDib::Free();
    else
        UpdateView(1);
}

CGvDib* CGvViewDib::GetDrawTarget()
{
    if (m_viewImage && m_viewImage->m_block) {
        UpdateView(0);
        return m_viewImage.get();
    }
    return this;
}

PackedDib* CGvViewDib::GetBitmapInfo() { return GetDrawTarget()->GetBlock(); }
BITMAPINFOHEADER* CGvViewDib::GetHeader() { return GetDrawTarget()->CGvDib::GetHeader(); }
RGBQUAD* CGvViewDib::GetPalette() { return GetDrawTarget()->CGvDib::GetPalette(); }
BYTE* CGvViewDib::GetBits() { return GetDrawTarget()->CGvDib::GetBits(); }

bool CGvViewDib::IsDirty()
{
    return GetDrawTarget()->CGvSurface::IsDirty();
}

void CGvViewDib::GetDirtyRect(CGvRect& out)
{
    GetDrawTarget()->CGvSurface::GetDirtyRect(out);
}

// Changes not yet resampled would never reach the view after this, so bring the view up to date
// first, as DrawView does through GetDrawTarget.
void CGvViewDib::CommitDirty()
{
    CGvSurface::CommitDirty();
    if (m_viewImage)
        m_viewImage->CGvSurface::CommitDirty();
}

// The view's block goes too, since it shows a picture this image no longer holds. The view
// rectangle and the scales stay.
PackedDib* CGvViewDib::Detach()
{
    if (m_viewImage)
        m_viewImage->CGvDib::Free();
    return CGvDib::Detach();
}

void CGvViewDib::Free()
{
    if (m_viewImage)
        m_viewImage->CGvDib::Free();
    CGvDib::Free();
}

// With a scale of 2.0 and a view rectangle starting at 10, view x 30 becomes 15 + 10 = 25, while
// as a size it becomes 15. Null pointers are skipped and results aren't clamped to the picture.
void CGvViewDib::ViewToImage(int* x, int* y, BYTE sizeFlag)
{
    if (!m_viewImage || !m_viewImage->m_block)
        return;
    const bool offset = !m_viewRect.IsEmpty() && sizeFlag != 1;
    if (x)
        *x = static_cast<int>(*x / m_scaleX) + (offset ? static_cast<int>(m_viewRect.left) : 0);
    if (y)
        *y = static_cast<int>(*y / m_scaleY) + (offset ? static_cast<int>(m_viewRect.top) : 0);
}

// The start of the view rectangle comes off before scaling: (25 - 10) x 2.0 = 30. Points left of
// or above the shown part come out negative, and truncation means a round trip can lose a pixel:
// 31 goes to 25 and back to 30.
void CGvViewDib::ImageToView(int* x, int* y, BYTE sizeFlag)
{
    if (!m_viewImage || !m_viewImage->m_block)
        return;
    const bool whole = m_viewRect.IsEmpty() || sizeFlag == 1;
    if (x)
        *x = static_cast<int>((whole ? *x : *x - m_viewRect.left) * m_scaleX);
    if (y)
        *y = static_cast<int>((whole ? *y : *y - m_viewRect.top) * m_scaleY);
}

BOOL CGvViewDib::DrawViewRect(CDC* dc, int x, int y, int left, int top, int right, int bottom)
{
    return GetDrawTarget()->CGvDib::DrawRect(dc, x, y, left, top, right, bottom);
}

// A call that returns FALSE commits nothing, so the changes wait for the next one. A partial draw
// moves the dirty rectangle by (x, y), so it lands where a whole draw would put it.
BOOL CGvViewDib::DrawView(CDC* dc, int x, int y, BYTE whole)
{
    CGvDib* target = GetDrawTarget();
    if (!dc || !target->GetBlock())
        return FALSE;
    if (whole == 1) {
        target->DrawPart(dc, x, y, 0, 0, target->GetWidth(), target->GetHeight());
    } else if (target->CGvSurface::IsDirty()) {
        CGvRect r;
        target->CGvSurface::GetDirtyRect(r);
        if (!r.IsEmpty())
            target->DrawPart(dc, x + r.left, y + r.top, r.left, r.top, r.right, r.bottom);
    }
    CommitDirty();
    return TRUE;
}
