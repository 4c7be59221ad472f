// The engine's 8-bit bitmaps: the glyph bitmap that text is drawn into (ink
// 255) and the coverage built from it (0 to 255). Rows are stored bottom row
// first with the DIB stride, (width x 8 + 31) / 32 x 4 bytes, and start zeroed.
// Freed blocks are kept a while for the next bitmaps of the same size.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/font/Font.h"

class CByteBitmap {
public:
    // Glyph bitmaps: null when the size is not positive or memory is short.
    static std::unique_ptr<CByteBitmap> TryCreate(int width, int height);
    // Coverage blocks: raises CMemoryException when the block cannot be had.
    static std::unique_ptr<CByteBitmap> Create(int width, int height);

    static int StrideFor(int width) { return (width * 8 + 31) / 32 * 4; }

    // Its block is kept for a bitmap of the same size made soon after.
    ~CByteBitmap();
    CByteBitmap(const CByteBitmap&) = delete;
    CByteBitmap& operator=(const CByteBitmap&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    std::uint8_t* Bits() { return m_bits.get(); }
    const std::uint8_t* Bits() const { return m_bits.get(); }
    // Stored row r, 0 being the bottom row.
    std::uint8_t* Row(int r) { return m_bits.get() + static_cast<std::ptrdiff_t>(r) * m_stride; }
    const std::uint8_t* Row(int r) const { return m_bits.get() + static_cast<std::ptrdiff_t>(r) * m_stride; }
    // Pixel (x, r) with r counted from the bottom; 0 outside.
    std::uint8_t At(int x, int r) const
    {
        if (x < 0 || r < 0 || x >= m_width || r >= m_height)
            return 0;
        return Row(r)[x];
    }
    CBitmap8View View() { return CBitmap8View { m_bits.get(), m_width, m_height, m_stride, true }; }

private:
    CByteBitmap(int width, int height, std::unique_ptr<std::uint8_t[]> bits);

    int m_width { 0 };
    int m_height { 0 };
    int m_stride { 0 };
    std::unique_ptr<std::uint8_t[]> m_bits;
};

// Tests: the n-th coverage allocation from now (1 = the next) fails; 0 turns
// the failure off. The same for glyph bitmaps.
void SetCoverageAllocationFailureForTesting(int nth);
void SetGlyphBitmapFailureForTesting(int nth);
