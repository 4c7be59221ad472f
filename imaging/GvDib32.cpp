/*
 * Keeps each pixel as one 32-bit value, copied whole between the block and the caller, so alpha
 * travels with the colour. Loading, conversion and view sizing go to shared code with the 32-bit
 * format named. MergeColourAndMask joins two pictures into one by filling a separate image and
 * then taking over its block.
 */
#include "imaging/GvDib32.h"

#include <algorithm>
#include <cstring>

#include "imaging/GvDibDecoder.h"

CGvDib32::CGvDib32() = default;
CGvDib32::~CGvDib32() = default;

BOOL CGvDib32::SetPixel(int x, int y, std::uint32_t colour)
{
    if (!m_block)
        return FALSE;
    ++m_pixelVersion;
    // Copied as bytes, so the address needs no 32-bit alignment and no pointer cast.
    std::memcpy(RowOf(y) + 4 * x, &colour, 4);
    return TRUE;
}

std::uint32_t CGvDib32::GetPixel(int x, int y)
{
    if (!m_block)
        return 0;
    std::uint32_t v;
    std::memcpy(&v, RowOf(y) + 4 * x, 4);
    return v;
}

BOOL CGvDib32::Load(const char* path)
{
    return CGvDib::Load(path);
}

BOOL CGvDib32::ConvertFormat()
{
    return GvConvertImage(*this, GvImageFormat::Argb32, "CGvDib32");
}

BOOL CGvDib32::SetViewSize(int width, int height)
{
    return SetViewSizeAs<CGvDib32>(width, height);
}

BOOL CGvDib32::Create(int width, int height, std::uint32_t fillValue)
{
    if (!CGvDib::Create(width, height, 32, 0))
        return FALSE;
    if (fillValue != 0)
        FillPixels(fillValue);
    return TRUE;
}

BOOL CGvDib32::MergeColourAndMask(CGvDib* colour, CGvDib* mask)
{
    if (!colour || !mask || !colour->GetBlock() || !mask->GetBlock())
        return FALSE;
    // Built aside, so that either input may be this image itself.
    CGvDib32 merged;
    const int w = colour->GetWidth(), h = colour->GetHeight();
    const int mw = mask->GetWidth(), mh = mask->GetHeight();
    if (!merged.Create(w, h, 0u))
        return FALSE;
    // The container readers' pair (a plain 24-bit colour picture and a grey
    // mask) is merged a row at a time; any other through the pixel accessors.
    if (GvIsInFormat(colour->GetBlock(), GvImageFormat::Rgb24) && GvIsInFormat(mask->GetBlock(), GvImageFormat::Grey8)) {
        // Mask rows exist only below this index; with h = 10 and mh = 6, rows 6 to 9 get a null
        // mask row and alpha 0 throughout.
        const int maskedRows = std::min(h, mh);
        for (int i = 0; i < h; ++i) {
            const BYTE* c = colour->RowOf(i);
            const BYTE* m = i < maskedRows ? mask->RowOf(i) : nullptr;
            // The mask is read only up to the narrower of the two widths; the second loop below
            // finishes the row.
            const int masked = m ? std::min(w, mw) : 0;
            BYTE* out = merged.RowOf(i);
            // Pixels outside the mask stay transparent.
            auto put = [&](int j, std::uint32_t alpha) {
                const std::uint32_t v = c[3 * j] | static_cast<std::uint32_t>(c[3 * j + 1]) << 8
                    | static_cast<std::uint32_t>(c[3 * j + 2]) << 16 | alpha << 24;
                std::memcpy(out + 4 * j, &v, 4);
            };
            for (int j = 0; j < masked; ++j)
                put(j, m[j]);
            for (int j = masked; j < w; ++j)
                put(j, 0);
        }
    } else {
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                const std::uint32_t c = colour->GetPixel(j, i);
                // The bounds test comes before GetPixel, which keeps the mask from being read
                // outside its size.
                const std::uint32_t a = j < mw && i < mh ? mask->GetPixel(j, i) & 0xFF : 0;
                // The colour's own alpha is dropped: colour 0xFF102030 with mask value 0x80 gives
                // 0x80102030.
                merged.SetPixel(j, i, (c & 0x00FFFFFFu) | a << 24);
            }
    }
    // Both inputs have been read completely by now. If one of them is this image, its old block
    // ends here, so nothing after this line may read colour or mask.
    CGvDib::Free();
    return Attach(merged.Detach(), 0);
}

bool CGvDib32::IsOwnFormat(const PackedDib* block) const
{
    return GvIsInFormat(block, GvImageFormat::Argb32);
}
