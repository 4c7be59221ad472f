// The library's one export: checks that the block is an uncompressed 24-bit
// bitmap and hands its rows to the effect.
#include "pixtune/Pixtune.h"

#include <cstdlib>
#include <cstring>

#include "pixtune/Effects.h"
#include "platform/core/wintypes.h"

extern "C" int Pixtune(void* packedDib, int effect, int p1, int p2)
{
    if (!packedDib || effect < 0 || effect > 12)
        return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    if (header.biSize != 40 || header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth <= 0
        || header.biHeight == 0 || header.biWidth > 0x7FFF || header.biHeight > 0x7FFF || header.biHeight < -0x7FFF)
        return 0;
    pixtune::Picture p;
    p.bits = static_cast<std::uint8_t*>(packedDib) + 40 + 4 * header.biClrUsed;
    p.width = header.biWidth;
    p.height = std::abs(header.biHeight);
    p.stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t(3);
    return pixtune::ApplyEffect(p, effect, p1, p2) ? 1 : 0;
}
