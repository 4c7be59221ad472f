// The image base: pixel access by depth, creation, copies, nearest-neighbour
// scaling, quarter turns and drawing to a device context. Every new picture goes
// through Attach with conversion, so a concrete class always ends up in its own
// format; every header is checked before its rows are addressed.
#include "imaging/GvDib.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/GvCoverage.h"
#include "imaging/GvPickRow.h"
#include "platform/gdi/DC.h"

namespace {
// Shared by all images. Both pointers are null until SetGvImageFileHooks runs, and Load and Save
// test for that before calling.
GvImageFileHooks g_fileHooks;

std::uint32_t Load32(const BYTE* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(BYTE* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Reads a source surface the way the 32-bit temporaries carry its pixels:
// 8-bit pixels become their palette colour with the value itself as alpha, so
// that grey masks survive a trip through 32 bits (the plain rule would leave
// them all 0); pixels outside an image's bounds read as 0.
class WorkingReader {
public:
    // Bounds and palette are taken once, here. The palette is borrowed from the source, so the
    // source must keep its block for as long as the reader is used.
    explicit WorkingReader(CGvSurface* source)
        : m_source(source)
    {
        source->GetBounds(m_bounds);
        if (auto* dib = dynamic_cast<CGvDib*>(source); dib && dib->GetBitsPerPixel() == 8) {
            m_palette = dib->GetPalette();
            m_colours = dib->GetColourCount();
        }
    }

    std::uint32_t Read(int x, int y) const
    {
        // A source with empty bounds is read without a range check.
        if (!m_bounds.IsEmpty() && !m_bounds.Contains(x, y))
            return 0;
        const std::uint32_t v = m_source->GetPixel(x, y);
        if (!m_palette)
            return v;
        const std::uint32_t index = v & 0xFF;
        // A value past the end of a short palette has no colour, so it becomes black with the
        // value as alpha: 200 in a 16-colour picture reads as 0xC8000000.
        if (index >= static_cast<std::uint32_t>(m_colours))
            return index << 24;
        const RGBQUAD& q = m_palette[index];
        // A value of 0x80 whose palette entry is the same grey reads as 0x80808080, so the mask
        // value can be recovered from any of the four bytes.
        return index << 24 | static_cast<std::uint32_t>(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue;
    }

private:
    CGvSurface* m_source;
    CGvRect m_bounds;
    const RGBQUAD* m_palette { nullptr };
    int m_colours { 0 };
};
// One pixel of `Bytes` bytes, as a fixed-size copy the compiler can inline.
template <int Bytes>
void CopyPixel(BYTE* to, const BYTE* from)
{
    std::memcpy(to, from, Bytes);
}

// Nearest-neighbour rows of an image in its own format: each output pixel is
// source column columns[j] of its source row.
template <int Bytes>
void ScaleRow(BYTE* to, const BYTE* from, const int* columns, int width)
{
    for (int j = 0; j < width; ++j)
        CopyPixel<Bytes>(to + Bytes * j, from + Bytes * columns[j]);
}

void ScaleRowOfDepth(int bytes, BYTE* to, const BYTE* from, const int* columns, int width, int sourceWidth)
{
    switch (bytes) {
    case 1: ScaleRow<1>(to, from, columns, width); break;
    case 2: ScaleRow<2>(to, from, columns, width); break;
    case 3: GvPickRow24<3>(to, from, columns, static_cast<std::size_t>(width), static_cast<std::ptrdiff_t>(sourceWidth) * 3); break;
    case 4: ScaleRow<4>(to, from, columns, width); break;
    default:
        for (int j = 0; j < width; ++j)
            std::memcpy(to + bytes * j, from + bytes * columns[j], static_cast<std::size_t>(bytes));
    }
}

// A turn of an image in its own format. Output row i, pixel j is the source
// pixel at first(i) + j * step (step a whole source row for quarter turns). The
// output is walked in bands of columns so the source rows a band reads stay in
// the cache from one output row to the next.
template <int Bytes, class First>
void TurnPixels(BYTE* const* outRows, int outWidth, int outHeight, First first, std::ptrdiff_t step)
{
    constexpr int kBand = 64;
    // An output 150 pixels wide is done in the column bands 0 to 64, 64 to 128 and 128 to 150,
    // each over the full height.
    for (int band = 0; band < outWidth; band += kBand) {
        const int end = std::min(band + kBand, outWidth);
        for (int i = 0; i < outHeight; ++i) {
            BYTE* to = outRows[i] + Bytes * band;
            const BYTE* from = first(i) + step * band;
            for (int j = band; j < end; ++j, to += Bytes, from += step)
                CopyPixel<Bytes>(to, from);
        }
    }
}
}  // namespace

void SetGvImageFileHooks(const GvImageFileHooks& hooks) { g_fileHooks = hooks; }
const GvImageFileHooks& GetGvImageFileHooks() { return g_fileHooks; }

CGvDib::CGvDib() = default;

CGvDib::~CGvDib()
{
    // Named with its class because the derived part is already gone here and no override can run.
    CGvDib::Free();
}

// Forgets the block without freeing it. Free releases the block before coming here, while Detach
// hands it to its caller.
void CGvDib::ClearFields()
{
    m_block = nullptr;
    m_header = nullptr;
    m_palette = nullptr;
    m_pixels = nullptr;
    m_width = m_height = m_bitsPerPixel = m_colourCount = m_stride = 0;
    m_topDown = false;
    m_plainRows = false;
    // Moves on so that coverage worked out for the old pixels is not taken for that of a new
    // block, even one at the same address.
    ++m_pixelVersion;
    m_bounds.SetEmpty();
    m_clip.SetEmpty();
    m_dirty.SetEmpty();
}

// The block belongs to the image from here on, whether or not it is accepted. Nothing is read from
// its header before the check has passed, and the fields derived from it must be set before
// ConvertFormat, which may be an override that works on them.
BOOL CGvDib::Attach(PackedDib* block, BYTE convert)
{
    if (!block) {
        CGvDib::Free();
        return FALSE;
    }
    // The image's own block may be passed again to have its header read afresh; freeing it first
    // would destroy what is about to be read.
    if (block != m_block)
        CGvDib::Free();
    if (ValidatePackedDibHeader(block) != PackedDibCheck::Ok) {
        // Ownership came in with the block, so a block that is no picture goes.
        if (block == m_block)
            CGvDib::Free();
        else
            CGvLibBase::Free(block);
        ClearFields();
        return FALSE;
    }
    m_block = block;
    m_header = block;
    m_colourCount = PackedDibColourCount(block);
    m_palette = PackedDibPalette(block);
    m_pixels = PackedDibBits(block);
    m_width = block->biWidth;
    m_topDown = block->biHeight < 0;
    // A biHeight of -480 means 480 rows stored from the top down; m_height stays positive and
    // m_topDown keeps the direction.
    m_height = m_topDown ? -block->biHeight : block->biHeight;
    m_bitsPerPixel = block->biBitCount;
    m_stride = PackedDibStride(m_width, m_bitsPerPixel);
    // Run-length rows have no fixed length, so RowOf means nothing for them. SetPixel, GetPixel,
    // DrawPart and Coverage refuse such a block until it has been converted.
    m_plainRows = block->biCompression == BI_RGB || block->biCompression == BI_BITFIELDS;
    ++m_pixelVersion;
    SetRects(0, 0, m_width, m_height);
    // Everything counts as changed, so the next Draw of the dirty area sends the whole new
    // picture.
    m_dirty.Set(0, 0, m_width, m_height);
    if (convert == 1)
        return ConvertFormat();
    return TRUE;
}

PackedDib* CGvDib::Detach()
{
    // The pointer is saved first because ClearFields wipes it. The caller must free the block or
    // attach it to an image.
    PackedDib* block = m_block;
    ClearFields();
    return block;
}

void CGvDib::Free()
{
    if (m_block)
        CGvLibBase::Free(m_block);
    ClearFields();
}

// The result belongs to this image. A later call after a pixel change rebuilds the same object, so
// pointers to its runs should not be kept across changes.
const GvCoverage* CGvDib::Coverage()
{
    if (!m_block || !m_plainRows || (m_bitsPerPixel != 32 && m_bitsPerPixel != 8))
        return nullptr;
    if (!m_coverage)
        m_coverage = std::make_unique<GvCoverage>();
    if (!m_coverage->IsFor(*this, m_pixelVersion))
        m_coverage->Build(*this);
    return m_coverage.get();
}

int CGvDib::GetStride() const
{
    return m_header ? PackedDibStride(m_header->biWidth, m_header->biBitCount) : 0;
}

int CGvDib::GetColourCount() const
{
    return m_header ? PackedDibColourCount(m_header) : 0;
}

// The caller keeps x and y within the picture. Each call moves the pixel version on, which makes
// the next Coverage call work the runs out again.
BOOL CGvDib::SetPixel(int x, int y, std::uint32_t colour)
{
    if (!m_block || !m_plainRows)
        return FALSE;
    ++m_pixelVersion;
    BYTE* row = RowOf(y);
    switch (m_bitsPerPixel) {
    case 8:
        row[x] = static_cast<BYTE>(colour);
        return TRUE;
    case 24:
        // Memory order is blue, green, red: 0x112233 is stored as 33 22 11, and the top byte is
        // dropped.
        row[3 * x] = static_cast<BYTE>(colour);
        row[3 * x + 1] = static_cast<BYTE>(colour >> 8);
        row[3 * x + 2] = static_cast<BYTE>(colour >> 16);
        return TRUE;
    case 32:
        Store32(row + 4 * x, colour);
        return TRUE;
    default:
        return FALSE;
    }
}

std::uint32_t CGvDib::GetPixel(int x, int y)
{
    if (!m_block || !m_plainRows)
        return 0;
    const BYTE* row = RowOf(y);
    switch (m_bitsPerPixel) {
    case 8:
        return row[x];
    case 24:
        // These pixels carry no alpha, so they read as fully opaque.
        return 0xFF000000u | static_cast<std::uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
    case 32:
        return Load32(row + 4 * x);
    default:
        return 0;
    }
}

BOOL CGvDib::Load(const char* path)
{
    // The old picture goes first, so any failure below leaves the image empty.
    CGvDib::Free();
    if (!path || !g_fileHooks.load)
        return FALSE;
    PackedDib* block = g_fileHooks.load(path);
    if (!block)
        return FALSE;
    return Attach(block, 1);
}

BOOL CGvDib::Create(int width, int height, int bitsPerPixel, int colourCount)
{
    CGvDib::Free();
    if (width < 1 || height < 1)
        return FALSE;
    PackedDib* block = AllocPackedDib(width, height, bitsPerPixel, colourCount);
    if (!block)
        return FALSE;
    // The block goes through the class's conversion, so the picture can end up in another depth
    // than the one asked for.
    return Attach(block, 1);
}

BOOL CGvDib::Copy(CGvDib* source)
{
    // Tested before Free, which would otherwise release the very block to be copied.
    if (source == this)
        return m_block != nullptr;  // copying itself changes nothing
    CGvDib::Free();
    if (!source || !source->m_block)
        return FALSE;
    const PackedDib* from = source->m_block;
    const std::size_t bytes = PackedDibByteSize(from);
    const std::size_t offset = PackedDibPixelOffset(from);
    if (bytes == 0)
        return FALSE;
    auto* block = static_cast<PackedDib*>(AllocSize(bytes, 0));
    if (!block)
        return FALSE;
    std::memcpy(block, from, bytes);
    // Run-length and bit-field blocks keep their compression, so that what the
    // rows mean travels with them; the class's conversion then decodes them.
    block->biSize = 40;
    block->biPlanes = 1;
    // The size of the pixels alone: with 256 colours they begin at 40 + 1024 = 1064, so a block of
    // 2064 bytes holds 1000 bytes of rows.
    block->biSizeImage = static_cast<DWORD>(bytes - offset);
    block->biXPelsPerMeter = 0;
    block->biYPelsPerMeter = 0;
    // Written out in full, so that the copy does not rely on a zero standing for a complete
    // palette.
    block->biClrUsed = static_cast<DWORD>(PackedDibColourCount(from));
    block->biClrImportant = 0;
    return Attach(block, 1);
}

// Goes through the virtual SetPixel, so a class that stores pixels in its own way fills correctly
// too.
void CGvDib::FillPixels(std::uint32_t value)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            SetPixel(x, y, value);
}

bool CGvDib::IsOwnFormat(const PackedDib*) const
{
    // Makes a plain CGvDib scale and turn through 32-bit pixels.
    return false;
}

bool CGvDib::MakeSameFormat(CGvDib& temp, const CGvDib& like, int width, int height)
{
    if (!temp.Create(width, height, like.m_bitsPerPixel, like.m_colourCount))
        return false;
    // Palette entries are four bytes each. Without them the pixel values moved over later would
    // have no colours.
    if (like.m_colourCount)
        std::memcpy(temp.m_palette, like.m_palette, 4 * static_cast<std::size_t>(like.m_colourCount));
    return true;
}

BOOL CGvDib::TakeWorkingImage(CGvDib& temp)
{
    // Detached first so that the destructor of temp does not free the block that this image takes
    // over. Attach then frees the old block and converts the new one.
    PackedDib* block = temp.Detach();
    if (!block)
        return FALSE;
    return Attach(block, 1);
}

// The new picture is finished in temp before this image's block is released, so the source may be
// this image itself. The rectangle may reach beyond the source: pixels outside its bounds come out
// as 0.
BOOL CGvDib::CreateFrom(CGvSurface* source, const CGvRect& rect)
{
    if (!source || rect.IsEmpty()) {
        CGvDib::Free();
        return FALSE;
    }
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    CGvDib temp;
    if (!temp.Create(w, h, 32, 0)) {
        CGvDib::Free();
        return FALSE;
    }
    const WorkingReader reader(source);
    for (int i = 0; i < h; ++i) {
        BYTE* row = temp.RowOf(i);
        for (int j = 0; j < w; ++j)
            Store32(row + 4 * j, reader.Read(rect.left + j, rect.top + i));
    }
    return TakeWorkingImage(temp);
}

BOOL CGvDib::CreateScaled(CGvDib* source, int width, int height)
{
    if (!source || !source->m_block) {
        CGvDib::Free();
        return FALSE;
    }
    // Pixels can be moved unchanged when the source is already in this class's format and each
    // pixel fills whole bytes; otherwise they go through 32 bits and are converted at the end.
    const bool direct = IsOwnFormat(source->m_block) && source->m_bitsPerPixel % 8 == 0;
    CGvDib temp;
    if (!(direct ? MakeSameFormat(temp, *source, width, height) : temp.Create(width, height, 32, 0))) {
        CGvDib::Free();
        return FALSE;
    }
    const int sw = source->m_width, sh = source->m_height;
    const double fx = static_cast<double>(width) / sw;
    const double fy = static_cast<double>(height) / sh;
    const WorkingReader reader(source);
    // Create has refused sizes below 1, so the width is positive here and neither scale factor is
    // zero.
    std::vector<int> columns(static_cast<std::size_t>(width));
    // Going from 4 to 6 columns gives a factor of 1.5 and the source columns 0, 0, 1, 2, 2, 3. The
    // limit keeps a quotient rounded upwards from passing the last column.
    for (int j = 0; j < width; ++j)
        columns[j] = std::min(static_cast<int>(j / fx), sw - 1);
    const int bytes = source->m_bitsPerPixel / 8;
    const bool directRows = direct && GvDirectPixelRows();
    // No source row is -1, so the first output row is never copied from a row before it.
    int previousRow = -1;
    for (int i = 0; i < height; ++i) {
        const int sy = std::min(static_cast<int>(i / fy), sh - 1);
        BYTE* row = temp.RowOf(i);
        if (directRows) {
            // A source row met again (enlarging) is the output row just made.
            if (sy == previousRow)
                std::memcpy(row, temp.RowOf(i - 1), static_cast<std::size_t>(bytes) * width);
            else if (width == sw)
                std::memcpy(row, source->RowOf(sy), static_cast<std::size_t>(bytes) * width);  // every column, in order
            else
                ScaleRowOfDepth(bytes, row, source->RowOf(sy), columns.data(), width, sw);
            previousRow = sy;
        } else if (direct) {
            const BYTE* from = source->RowOf(sy);
            for (int j = 0; j < width; ++j)
                std::memcpy(row + bytes * j, from + bytes * columns[j], static_cast<std::size_t>(bytes));
        } else {
            for (int j = 0; j < width; ++j)
                Store32(row + 4 * j, reader.Read(columns[j], sy));
        }
    }
    return TakeWorkingImage(temp);
}

// Both surfaces use the same coordinates; nothing is shifted. The area is cut to what both have,
// and having nothing to copy counts as success.
BOOL CGvDib::BlitFrom(CGvSurface* source, const CGvRect& rect)
{
    if (!m_block || !source)
        return FALSE;
    CGvRect area(rect);
    CGvRect sourceBounds;
    source->GetBounds(sourceBounds);
    area.Intersect(sourceBounds);
    area.Intersect(m_bounds);
    if (area.IsEmpty())
        return TRUE;
    m_dirty.Union(area);
    // Values are passed on without colour conversion: 0xFF102030 written by this class into an
    // 8-bit picture leaves just 0x30.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            SetPixel(x, y, source->GetPixel(x, y));
    return TRUE;
}

BOOL CGvDib::Save(const char* path, int type)
{
    if (!m_block || !path || !g_fileHooks.save)
        return FALSE;
    return g_fileHooks.save(this, path, type);
}

void CGvDib::TurnDirect(CGvDib& out, int angle, int bytes) const
{
    const int w = m_width, h = m_height;
    const int nw = out.m_width, nh = out.m_height;
    std::vector<BYTE*> outRows(static_cast<std::size_t>(nh));
    for (int i = 0; i < nh; ++i)
        outRows[i] = out.RowOf(i);
    // Source pixel of output (j, i): 90: (i, h - 1 - j); 180: (w - 1 - j, h - 1 - i); 270: (w - 1 - i, j).
    const std::ptrdiff_t down = h > 1 ? RowOf(1) - RowOf(0) : 0;  // one source row further down
    std::ptrdiff_t step;
    // Address of the source pixel for the left end of output row i. With a source 3 wide and 2
    // high turned by 90, output row 0 starts at source (0, 1) and steps up to (0, 0), so the
    // bottom-left corner moves to the top left.
    auto first = [&](int i) -> const BYTE* {
        if (angle == 90)
            return RowOf(h - 1) + static_cast<std::ptrdiff_t>(bytes) * i;
        if (angle == 180)
            return RowOf(h - 1 - i) + static_cast<std::ptrdiff_t>(bytes) * (w - 1);
        return RowOf(0) + static_cast<std::ptrdiff_t>(bytes) * (w - 1 - i);
    };
    // The row distance is signed, so the same steps serve rows stored in either direction. For a
    // source of one row it is 0, which does no harm because a quarter turn of it is one pixel
    // wide.
    step = angle == 90 ? -down : angle == 180 ? -bytes : down;
    switch (bytes) {
    case 1: TurnPixels<1>(outRows.data(), nw, nh, first, step); break;
    case 2: TurnPixels<2>(outRows.data(), nw, nh, first, step); break;
    case 3: TurnPixels<3>(outRows.data(), nw, nh, first, step); break;
    // Both callers let through 1 to 4 bytes only, so this is the four-byte case.
    default: TurnPixels<4>(outRows.data(), nw, nh, first, step); break;
    }
}

// The turned picture is built beside the current one, which stays readable until TakeWorkingImage
// replaces it.
BOOL CGvDib::Rotate(int angle)
{
    if (angle != 90 && angle != 180 && angle != 270)
        return FALSE;
    if (!m_block)
        return FALSE;
    const int w = m_width, h = m_height;
    const bool quarter = angle != 180;
    const int nw = quarter ? h : w, nh = quarter ? w : h;
    const bool direct = IsOwnFormat(m_block) && m_bitsPerPixel % 8 == 0;
    CGvDib temp;
    if (!(direct ? MakeSameFormat(temp, *this, nw, nh) : temp.Create(nw, nh, 32, 0)))
        return FALSE;  // the image stays as it was
    const int bytes = direct ? m_bitsPerPixel / 8 : 4;
    if (direct && GvDirectPixelRows() && bytes >= 1 && bytes <= 4) {
        TurnDirect(temp, angle, bytes);
        return TakeWorkingImage(temp);
    }
    const WorkingReader reader(this);
    for (int i = 0; i < nh; ++i) {
        BYTE* row = temp.RowOf(i);
        for (int j = 0; j < nw; ++j) {
            int x, y;
            // The same mapping as in TurnDirect; the two must agree, since which one runs depends
            // on the format and on GvDirectPixelRows.
            if (angle == 90) {
                x = i;
                y = h - 1 - j;
            } else if (angle == 180) {
                x = w - 1 - j;
                y = h - 1 - i;
            } else {
                x = w - 1 - i;
                y = j;
            }
            if (direct)
                std::memcpy(row + bytes * j, RowOf(y) + bytes * x, static_cast<std::size_t>(bytes));
            else
                Store32(row + 4 * j, reader.Read(x, y));
        }
    }
    return TakeWorkingImage(temp);
}

// The short way needs both images to accept the block's format and `out` to be a different image.
// Otherwise the picture is copied and then turned, so an angle that Rotate refuses returns FALSE
// with an unturned copy in `out`.
BOOL CGvDib::CopyTurned(CGvDib& out, int angle) const
{
    const int bytes = m_bitsPerPixel / 8;
    if ((angle == 90 || angle == 180 || angle == 270) && &out != this && m_block && m_plainRows &&
        m_bitsPerPixel % 8 == 0 && bytes >= 1 && bytes <= 4 && GvDirectPixelRows() && IsOwnFormat(m_block) &&
        out.IsOwnFormat(m_block)) {
        const bool quarter = angle != 180;
        CGvDib temp;
        if (!MakeSameFormat(temp, *this, quarter ? m_height : m_width, quarter ? m_width : m_height)) {
            // Leaves `out` empty, as a failed Copy would.
            out.CGvDib::Free();
            return FALSE;
        }
        TurnDirect(temp, angle, bytes);
        return out.TakeWorkingImage(temp);
    }
    return out.Copy(const_cast<CGvDib*>(this)) && out.Rotate(angle) ? TRUE : FALSE;
}

void CGvDib::DrawPart(CDC* dc, int dstX, int dstY, int left, int top, int right, int bottom) const
{
    if (!dc || !m_block || !m_plainRows)
        return;
    // The target moves by as much as is cut off: with left = -5 and dstX = 10, drawing starts at
    // 15 with source column 0.
    dstX += std::max(0, left) - left;
    dstY += std::max(0, top) - top;
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    if (left >= right || top >= bottom)
        return;
    // Only the rows drawn go to the context: a header of their height (with the
    // palette after it) over the first of those rows.
    const std::size_t offset = PackedDibPixelOffset(m_header);
    // A private copy of header and palette, so the height can be changed without touching the
    // image.
    std::vector<BYTE> info(offset);
    std::memcpy(info.data(), m_block, offset);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    const int rows = bottom - top;
    // The sign keeps the storage direction, which the context needs to put the rows the right way
    // up.
    header->biHeight = m_topDown ? -rows : rows;
    header->biSizeImage = static_cast<DWORD>(m_stride) * rows;
    // Bottom-up rows start with the lowest one drawn: for rows 20 to 29 of 100, memory row 70
    // holds image row 29. The source y passed below is therefore 0.
    const BYTE* bits = m_pixels + static_cast<std::ptrdiff_t>(m_topDown ? top : m_height - bottom) * m_stride;
    dc->StretchDIBits(dstX, dstY, right - left, rows, left, 0, right - left, rows, bits, header, DIB_RGB_COLORS,
                      SRCCOPY);
}

// Here (x, y) is where the picture's own corner would lie, not the corner of the part: a part
// starting at column 30 is drawn at x + 30. A part wholly outside the picture draws nothing and
// still returns TRUE.
BOOL CGvDib::DrawRect(CDC* dc, int x, int y, int left, int top, int right, int bottom)
{
    if (!m_block || !dc)
        return FALSE;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    DrawPart(dc, x + left, y + top, left, top, right, bottom);
    return TRUE;
}

// With `whole` other than 1 just the dirty area is sent, and nothing at all when it is empty.
// CommitDirty comes after the drawing because the dirty rectangle is still needed for it.
BOOL CGvDib::Draw(CDC* dc, int x, int y, BYTE whole)
{
    if (!m_block || !dc)
        return FALSE;
    if (whole == 1) {
        DrawPart(dc, x, y, 0, 0, m_width, m_height);
        CGvSurface::CommitDirty();
        return TRUE;
    }
    if (!m_dirty.IsEmpty()) {
        // The dirty area may reach a pixel past the picture; only the picture is sent.
        DrawPart(dc, x + m_dirty.left, y + m_dirty.top, m_dirty.left, m_dirty.top, m_dirty.right, m_dirty.bottom);
        CGvSurface::CommitDirty();
    }
    return TRUE;
}

// Attach calls this last and returns its result, so an override finds every field already set for
// the new block.
BOOL CGvDib::ConvertFormat()
{
    return TRUE;
}
