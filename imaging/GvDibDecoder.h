// Reads the rows of any picture block the library accepts (1, 4, 8, 16, 24 and
// 32 bits, run-length 4 and 8, bit fields, top-down or bottom-up) as 0xAARRGGBB
// values, for the format conversions of the concrete image classes. Reads never
// leave the block: palette indexes past the palette read as black, run-length
// data is decoded within its recorded length, runs are cut at the row's end.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/PackedDib.h"

class GvDibDecoder {
public:
    // `block` must have passed ValidatePackedDibHeader.
    explicit GvDibDecoder(const PackedDib* block);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // False for a combination of depth and compression with no decoder.
    bool Supported() const { return m_supported; }
    bool HasAlpha() const { return m_bits == 32 && m_compression == BI_RGB; }

    // Image row y (0 = top) into `out` (Width() values). Palette and 16-bit
    // pixels get alpha 255; pixels that run-length data never reaches stay 0.
    void DecodeRow(int y, std::uint32_t* out) const;

private:
    void DecodeRunLength();
    std::uint32_t PaletteColour(unsigned index) const;

    const PackedDib* m_block;
    const BYTE* m_bits8 { nullptr };
    const RGBQUAD* m_palette { nullptr };
    int m_colours { 0 };
    int m_width { 0 };
    int m_height { 0 };
    int m_bits { 0 };
    DWORD m_compression { BI_RGB };
    bool m_topDown { false };
    int m_stride { 0 };
    bool m_supported { false };
    DWORD m_masks[3] { 0, 0, 0 };
    std::vector<std::int16_t> m_indexes;  // run-length pictures, -1 where unreached
};

class CGvViewDib;

enum class GvImageFormat { Rgb24, Argb32, Grey8 };

// Whether a block is already in the format (bits, BI_RGB, bottom-up, and no
// palette for 24/32 bits or the 256-entry grey palette for 8 bits).
bool GvIsInFormat(const PackedDib* block, GvImageFormat format);
// Brings the image's block into the format: a temporary in the format is filled
// from the decoded rows, the image's blocks (view image's too) are freed and the
// temporary attached. `className` names the class in the unsupported-format
// report. False, image empty, when the temporary cannot be made.
BOOL GvConvertImage(CGvViewDib& image, GvImageFormat format, const char* className);
