#include "imaging/GvDibMask.h"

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
    if (!CGvDib::Create(width, height, 8, 0))
        return FALSE;
    for (int i = 0; i < 256; ++i)
        m_palette[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    const BYTE fill = static_cast<BYTE>(fillValue);
    if (fill != 0)
        FillPixels(fill);
    return TRUE;
}

bool CGvDibMask::IsOwnFormat(const PackedDib* block) const
{
    return GvIsInFormat(block, GvImageFormat::Grey8);
}
