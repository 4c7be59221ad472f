/*
 * Keeps each pixel as three bytes in blue, green, red order and reads or writes them straight in
 * the block. Loading, conversion and view sizing go to shared code, which learns the target format
 * from the arguments passed here and from IsOwnFormat. SetPixel and GetPixel do not check x, so
 * callers must stay inside the picture.
 */
#include "imaging/GvDib24.h"

#include "imaging/GvDibDecoder.h"

CGvDib24::CGvDib24() = default;
CGvDib24::~CGvDib24() = default;

BOOL CGvDib24::SetPixel(int x, int y, std::uint32_t colour)
{
    if (!m_block)
        return FALSE;
    ++m_pixelVersion;
    BYTE* p = RowOf(y) + 3 * x;
    p[0] = static_cast<BYTE>(colour);
    p[1] = static_cast<BYTE>(colour >> 8);
    p[2] = static_cast<BYTE>(colour >> 16);
    return TRUE;
}

std::uint32_t CGvDib24::GetPixel(int x, int y)
{
    if (!m_block)
        return 0;
    const BYTE* p = RowOf(y) + 3 * x;
    // Bytes 10, 20, 30 (hex) come back as 0xFF302010.
    return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

BOOL CGvDib24::Load(const char* path)
{
    return CGvDib::Load(path);
}

BOOL CGvDib24::ConvertFormat()
{
    return GvConvertImage(*this, GvImageFormat::Rgb24, "CGvDib24");
}

BOOL CGvDib24::SetViewSize(int width, int height)
{
    return SetViewSizeAs<CGvDib24>(width, height);
}

BOOL CGvDib24::Create(int width, int height, std::uint32_t fillColour)
{
    if (!CGvDib::Create(width, height, 24, 0))
        return FALSE;
    if (fillColour != 0)
        FillPixels(fillColour);
    return TRUE;
}

bool CGvDib24::IsOwnFormat(const PackedDib* block) const
{
    return GvIsInFormat(block, GvImageFormat::Rgb24);
}
