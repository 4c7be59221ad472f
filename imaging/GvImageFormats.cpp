// Format conversion shared by the 24-bit, 32-bit and mask classes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/GvDibDecoder.h"
#include "imaging/GvViewDib.h"

bool GvIsInFormat(const PackedDib* block, GvImageFormat format)
{
    // A null block is in no format, and a top-down one (negative height) needs conversion even
    // when its depth matches.
    if (!block || block->biCompression != BI_RGB || block->biHeight <= 0)
        return false;
    switch (format) {
    case GvImageFormat::Rgb24:
        return block->biBitCount == 24 && PackedDibColourCount(block) == 0;
    case GvImageFormat::Argb32:
        return block->biBitCount == 32 && PackedDibColourCount(block) == 0;
    case GvImageFormat::Grey8: {
        // The count is tested before the palette is read, so the loop below has all 256 entries to
        // look at.
        if (block->biBitCount != 8 || PackedDibColourCount(block) != 256)
            return false;
        const RGBQUAD* palette = PackedDibPalette(block);
        for (int i = 0; i < 256; ++i)
            if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
                return false;
        return true;
    }
    }
    return false;
}

BOOL GvConvertImage(CGvViewDib& image, GvImageFormat format, const char* className)
{
    const PackedDib* source = image.GetBlock();
    // An empty image has nothing to convert and counts as success.
    if (!source)
        return TRUE;
    if (GvIsInFormat(source, format))
        return TRUE;
    // The decoder points into the image's own block, so that block must stay alive until the last
    // row is copied.
    const GvDibDecoder decoder(source);
    const int w = decoder.Width(), h = decoder.Height();
    CGvDib temp;
    const int bits = format == GvImageFormat::Rgb24 ? 24 : format == GvImageFormat::Argb32 ? 32 : 8;
    if (!temp.Create(w, h, bits, 0)) {
        image.Free();
        return FALSE;
    }
    // The palette must be the exact grey ramp, or GvIsInFormat would not accept the result.
    if (format == GvImageFormat::Grey8) {
        RGBQUAD* palette = temp.GetPalette();
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    }
    // An unreadable source still yields a picture of the same size: white for the colour formats,
    // opaque in the 32-bit one, and all 0 for a mask.
    if (!decoder.Supported()) {
        CGvLibBase::ReportError("%s:Unsupported format.", className);
        for (int y = 0; y < h; ++y) {
            BYTE* row = temp.RowOf(y);
            const int bytes = w * (bits / 8);
            for (int i = 0; i < bytes; ++i)
                row[i] = format == GvImageFormat::Grey8 ? 0 : 255;
        }
    } else {
        // A 32-bit block with bit fields also counts as an alpha source; its rows decode with
        // alpha 255, so its mask becomes 255 everywhere.
        const bool alphaSource = decoder.HasAlpha() || source->biBitCount == 32;
        std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y) {
            decoder.DecodeRow(y, line.data());
            BYTE* row = temp.RowOf(y);
            switch (format) {
            case GvImageFormat::Rgb24:
                for (int x = 0; x < w; ++x) {
                    // The alpha byte is dropped: 0xFF302010 is stored as 10, 20, 30 (hex).
                    row[3 * x] = static_cast<BYTE>(line[x]);
                    row[3 * x + 1] = static_cast<BYTE>(line[x] >> 8);
                    row[3 * x + 2] = static_cast<BYTE>(line[x] >> 16);
                }
                break;
            case GvImageFormat::Argb32:
                // On little-endian Windows, 0xAARRGGBB lies in memory as B, G, R, A, which is the
                // stored order, so the row is copied whole.
                std::memcpy(row, line.data(), static_cast<std::size_t>(w) * 4);
                break;
            case GvImageFormat::Grey8:
                // A 32-bit picture gives its transparency, any other its blue channel.
                for (int x = 0; x < w; ++x)
                    row[x] = static_cast<BYTE>(alphaSource ? line[x] >> 24 : line[x]);
                break;
            }
        }
    }
    // The source block ends here, after its last use. Detach then hands the new block over, so
    // temp no longer owns it when it goes out of scope.
    image.Free();
    return image.Attach(temp.Detach(), 0);
}
