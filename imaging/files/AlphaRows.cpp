/*
 * Moves the fourth byte of each 32-bit pixel to or from a separate row of bytes, sixteen pixels a
 * step where SSE2 is available. The vector loops pass the last width % 16 pixels to the plain
 * loops, which do the whole row on other builds, so both give the same bytes. A call needs 4 x
 * width bytes of pixels and width bytes of mask, neither of them aligned. No state is kept between
 * rows.
 */
#include "imaging/files/AlphaRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void GvTakeAlphaRowPlain(const std::uint8_t* pixels, std::uint8_t* mask, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x)
        mask[x] = pixels[4 * x + 3];
}

void GvPutAlphaRowPlain(std::uint8_t* pixels, const std::uint8_t* mask, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x)
        pixels[4 * x + 3] = mask[x];
}

#if defined(__SSE2__)

void GvTakeAlphaRow(const std::uint8_t* pixels, std::uint8_t* mask, std::size_t width)
{
    std::size_t x = 0;
    // Written as a sum because width - 16 would wrap for short rows. A width of 20 takes one step
    // and leaves four pixels.
    for (; x + 16 <= width; x += 16) {
        const auto* from = reinterpret_cast<const __m128i*>(pixels + 4 * x);
        // Each pixel's fourth byte down to its low byte; the packs cannot saturate.
        const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(from), 24);
        const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(from + 1), 24);
        const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(from + 2), 24);
        const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(from + 3), 24);
        // Narrows 32 bits to 16 and then to 8 in pixel order, so pixels 0 to 3 from a0 land in
        // mask bytes 0 to 3.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + x), bytes);
    }
    GvTakeAlphaRowPlain(pixels + 4 * x, mask + x, width - x);
}

void GvPutAlphaRow(std::uint8_t* pixels, const std::uint8_t* mask, std::size_t width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    std::size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
        // Each mask byte up into the top byte of a 32-bit lane.
        const __m128i low = _mm_unpacklo_epi8(zero, m), high = _mm_unpackhi_epi8(zero, m);
        // Interleaving with zero below moves a byte up twice: 0x80 becomes 0x8000, then
        // 0x80000000.
        const __m128i alpha[4] = { _mm_unpacklo_epi16(zero, low), _mm_unpackhi_epi16(zero, low),
                                   _mm_unpacklo_epi16(zero, high), _mm_unpackhi_epi16(zero, high) };
        auto* to = reinterpret_cast<__m128i*>(pixels + 4 * x);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(to + k, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to + k), colours), alpha[k]));
    }
    // For a multiple of 16 the remaining width is 0 and the plain loop does nothing.
    GvPutAlphaRowPlain(pixels + 4 * x, mask + x, width - x);
}

#else

void GvTakeAlphaRow(const std::uint8_t* pixels, std::uint8_t* mask, std::size_t width)
{
    GvTakeAlphaRowPlain(pixels, mask, width);
}

void GvPutAlphaRow(std::uint8_t* pixels, const std::uint8_t* mask, std::size_t width)
{
    GvPutAlphaRowPlain(pixels, mask, width);
}

#endif
