/*
 * Moves pixels between 24-bit bottom-up blocks, Qt images and device contexts. The copying methods
 * first turn the source into a view, which is empty for an unsuitable block, and then clip each
 * row and column against both pictures. Rows are counted from the top in the loops and flipped
 * only when an address is formed. The target needs its 24-bit block beforehand, except in the Qt
 * conversion, which allocates its own.
 */
#include "app/DibImage.h"

#include <QImage>

#include "platform/gdi/DC.h"
#include "platform/window/Wnd.h"

namespace {

struct View {
    const BYTE* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
};

// A 24-bit bottom-up source block, or an empty view.
View ViewOf(const PackedDib* block)
{
    // Negative heights are refused too, because the row arithmetic of the callers assumes
    // bottom-up storage.
    if (!block || block->biBitCount != 24 || block->biWidth <= 0 || block->biHeight <= 0)
        return {};
    View v;
    v.bits = reinterpret_cast<const BYTE*>(block) + CDibBuffer::GetHeaderSize();
    v.width = block->biWidth;
    v.height = block->biHeight;
    v.stride = CDibBuffer::GetStride(v.width, 24);
    return v;
}

}  // namespace

bool CDibImage::IsPicture24() const
{
    return !IsEmpty() && GetPackedDib()->biBitCount == 24;
}

bool CDibImage::Load(const std::string& path)
{
    SetCursorShape(CursorShape::Wait);
    // True does not prove that a picture was loaded: for a file that is not 24-bit, LoadFile
    // returns true and leaves the block held before in place.
    const bool ok = LoadFile(path);
    SetCursorShape(CursorShape::Arrow);
    return ok;
}

void CDibImage::CopyFromRect(const PackedDib* source, const RECT& rect)
{
    const View src = ViewOf(source);
    if (!src.bits || !IsPicture24())
        return;
    const int w = GetWidth(), h = GetHeight(), s = GetRowStride();
    // The sides are widened before subtracting, so extreme rectangle values cannot overflow; an
    // inverted rectangle gives a negative size and copies nothing.
    const long long rectWidth = static_cast<long long>(rect.right) - rect.left;
    const long long rectHeight = static_cast<long long>(rect.bottom) - rect.top;
    BYTE* dst = GetBits();
    for (long long r = 0; r < h && r < rectHeight; ++r) {
        const long long srcRow = rect.top + r;  // from the top
        if (srcRow < 0 || srcRow >= src.height)
            continue;
        // Row 0 from the top is the last one in memory: with a height of 100, srcRow 0 reads
        // stored row 99.
        const BYTE* srcLine = src.bits + (src.height - srcRow - 1) * static_cast<long long>(src.stride);
        BYTE* dstLine = dst + (h - r - 1) * static_cast<long long>(s);
        for (long long c = 0; c < w && c < rectWidth; ++c) {
            const long long srcCol = rect.left + c;
            if (srcCol < 0 || srcCol >= src.width)
                continue;
            dstLine[c * 3] = srcLine[srcCol * 3];
            dstLine[c * 3 + 1] = srcLine[srcCol * 3 + 1];
            dstLine[c * 3 + 2] = srcLine[srcCol * 3 + 2];
        }
    }
}

void CDibImage::CopyFromDib(const PackedDib* source)
{
    if (!source)
        return;
    CopyFromRect(source, RECT { 0, 0, source->biWidth, source->biHeight });
}

void CDibImage::Paste(const PackedDib* source, POINT offset)
{
    const View src = ViewOf(source);
    if (!src.bits || !IsPicture24())
        return;
    const long long w = GetWidth(), h = GetHeight(), s = GetRowStride();
    const long long x = offset.x, y = offset.y;
    BYTE* dst = GetBits();
    // The upper limit stops at this picture's lower edge. With h = 100 and y = 90, only source
    // rows 0 to 9 are copied.
    for (long long r = 0; r < src.height && r < h - y; ++r) {
        // A negative offset cuts off the start of the source: with y = -2, rows 0 and 1 are
        // skipped and row 2 lands on row 0 here.
        if (r + y < 0)
            continue;
        const BYTE* srcLine = src.bits + (src.height - r - 1) * static_cast<long long>(src.stride);
        BYTE* dstLine = dst + (h - (r + y) - 1) * s;
        for (long long c = 0; c < src.width && c < w - x; ++c) {
            if (c + x < 0)
                continue;
            const long long d = (c + x) * 3;
            dstLine[d] = srcLine[c * 3];
            dstLine[d + 1] = srcLine[c * 3 + 1];
            dstLine[d + 2] = srcLine[c * 3 + 2];
        }
    }
}

void CDibImage::Draw(CDC* dc, int x, int y) const
{
    if (!dc || IsEmpty())
        return;
    dc->StretchDIBits(x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight(), GetBits(), GetPackedDib(),
                      DIB_RGB_COLORS, SRCCOPY);
}

void CDibImage::DrawStretched(CDC* dc, const RECT& rect) const
{
    if (!dc || IsEmpty())
        return;
    dc->StretchDIBits(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, GetWidth(),
                      GetHeight(), GetBits(), GetPackedDib(), DIB_RGB_COLORS, SRCCOPY);
}

void CDibImage::Fill(DWORD value)
{
    if (!IsPicture24())
        return;
    // Pixels are stored blue, green, red, so 0x00FF0000 fills with red, whereas the same number as
    // a COLORREF means blue.
    const BYTE b0 = value & 0xFF, b1 = (value >> 8) & 0xFF, b2 = (value >> 16) & 0xFF;
    for (int r = 0; r < GetHeight(); ++r) {
        BYTE* line = GetBits() + static_cast<long long>(r) * GetRowStride();
        for (int c = 0; c < GetWidth(); ++c) {
            line[c * 3] = b0;
            line[c * 3 + 1] = b1;
            line[c * 3 + 2] = b2;
        }
    }
}

bool CDibImage::CopyFromQImage(const QImage& image)
{
    // A null image leaves the current block alone, but a failed Allocate has already freed it, so
    // the picture is then empty.
    if (image.isNull() || !Allocate(image.width(), image.height(), 24))
        return false;
    // Format_RGB32 gives one 32-bit QRgb per pixel, which the cast of the scan line below relies
    // on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int r = 0; r < rgb.height(); ++r) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(r));
        // Qt's row 0 is the top one, so it goes into the last stored row.
        BYTE* out = GetBits() + static_cast<long long>(GetHeight() - 1 - r) * GetRowStride();
        for (int c = 0; c < rgb.width(); ++c) {
            out[c * 3] = static_cast<BYTE>(qBlue(in[c]));
            out[c * 3 + 1] = static_cast<BYTE>(qGreen(in[c]));
            out[c * 3 + 2] = static_cast<BYTE>(qRed(in[c]));
        }
    }
    return true;
}
