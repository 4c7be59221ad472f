/*
 * Keeps one byte per pixel and reads or writes it directly, with a palette that makes each index
 * its own grey level. Create builds the finished block before attaching it, while loading,
 * conversion and view sizing go to shared code with the grey format named.
 */
#include "imaging/GvDibMask.h"

#include <cstring>

#include "imaging/GvDibDecoder.h"

CGvDibMask::CGvDibMask() = default;
CGvDibMask::~CGvDibMask() = default;

BOOL CGvDibMask::SetPixel(int x, int y, std::uint32_t value)
{
    if (!m_block)
        return FALSE;
    ++m_pixelVersion;
    RowOf(y)[x] = static_cast<BYTE>(value);
    return TRUE;
}

std::uint32_t CGvDibMask::GetPixel(int x, int y)
{
    if (!m_block)
        return 0;
    return RowOf(y)[x];
}

BOOL CGvDibMask::Load(const char* path)
{
    return CGvDib::Load(path);
}

BOOL CGvDibMask::ConvertFormat()
{
    return GvConvertImage(*this, GvImageFormat::Grey8, "CGvDibMask");
}

BOOL CGvDibMask::SetViewSize(int width, int height)
{
    return SetViewSizeAs<CGvDibMask>(width, height);
}

BOOL CGvDibMask::Create(int width, int height, std::uint32_t fillValue)
{
    // The block is made grey and filled before it is attached, so attaching
    // it converts nothing. The view image goes once the new block is made.
    CGvDib::Free();
    // The old block is already gone here, so a bad size or a failed allocation leaves the image
    // empty.
    if (width < 1 || height < 1)
        return FALSE;
    PackedDib* block = AllocPackedDib(width, height, 8, 0);
    if (!block)
        return FALSE;
    Free();
    RGBQUAD* grey = PackedDibPalette(block);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    // Only the low byte counts: 0x1FF fills with 255, and 0x100 counts as no fill.
    const BYTE fill = static_cast<BYTE>(fillValue);
    if (fill != 0) {
        BYTE* rows = PackedDibBits(block);
        const std::size_t stride = static_cast<std::size_t>(PackedDibStride(width, 8));
        // Rows start stride bytes apart but only width bytes are set, so row padding keeps its
        // contents.
        for (int y = 0; y < height; ++y)
            std::memset(rows + stride * static_cast<std::size_t>(y), fill, static_cast<std::size_t>(width));
    }
    return Attach(block, 1);
}

bool CGvDibMask::IsOwnFormat(const PackedDib* block) const
{
    return GvIsInFormat(block, GvImageFormat::Grey8);
}
