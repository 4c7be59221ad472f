/*
 * Turns 24-bit picture rows into opaque 32-bit pixels through a table of byte offsets. The
 * StretchRowPicker constructor checks the table once and prepares shuffle groups of four pixels;
 * Pick then runs per row, taking the groups first and leaving the remaining pixels to PickPlain.
 * PickByPixel must give the same pixels from single-byte reads. PickScattered stands apart: it
 * checks nothing, so its caller answers for the offsets and for `words`.
 */
#include "platform/gdi/StretchRows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESSERA_STRETCH_X86 1
#endif

namespace {

bool g_vectors = true;

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t PixelAt(const unsigned char* p)
{
    // Blue ends in the lowest byte: the bytes 10 20 30 (hex) give 0xFF302010.
    return kOpaque | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

#if TESSERA_STRETCH_X86
bool HasByteShuffle()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif

}  // namespace

StretchRowPicker::StretchRowPicker(std::vector<std::ptrdiff_t> offsets, std::ptrdiff_t rowBytes, bool vector)
    : m_offsets(std::move(offsets))
{
    const std::size_t n = m_offsets.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Equal neighbours pass, since an enlarged picture repeats pixels. In a row of 30 bytes
        // the last valid offset is 27.
        if (m_offsets[i] < 0 || m_offsets[i] + 3 > rowBytes || (i > 0 && m_offsets[i] < m_offsets[i - 1]))
            return;
    }
    // All but the row's last pixel are read as one 32-bit word (its fourth
    // byte still lies in the row); the offsets never fall, so those come first.
    while (m_wordPixels < n && m_offsets[m_wordPixels] + 4 <= rowBytes)
        ++m_wordPixels;
    m_usable = true;
#if TESSERA_STRETCH_X86
    // The switch is read only here, so changing it leaves existing pickers as they are. PickGroups
    // needs SSSE3 and is reached only when groups exist, which this check decides.
    if (!vector || !g_vectors || !HasByteShuffle())
        return;
    m_groups.resize(n / 4);
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        const std::ptrdiff_t base = m_offsets[4 * g];
        group.base = -1;
        // As the offsets never fall, testing the fourth pixel covers the two between. Offsets 0,
        // 3, 6, 12 fit, their last byte being 14; with 14 as the fourth offset they would not.
        if (base + 16 > rowBytes || m_offsets[4 * g + 3] + 3 > base + 16)
            continue;
        for (int k = 0; k < 4; ++k) {
            const auto at = static_cast<std::uint8_t>(m_offsets[4 * g + static_cast<std::size_t>(k)] - base);
            group.shuffle[4 * k] = at;
            group.shuffle[4 * k + 1] = static_cast<std::uint8_t>(at + 1);
            group.shuffle[4 * k + 2] = static_cast<std::uint8_t>(at + 2);
            group.shuffle[4 * k + 3] = 0x80;  // cleared, then made opaque
        }
        group.base = base;
    }
#else
    (void)vector;
#endif
}

void StretchRowPicker::PickPlain(const unsigned char* row, std::uint32_t* out, std::size_t from, std::size_t to) const
{
    std::size_t i = from;
    // The word's top byte belongs to the next pixel; the OR turns it into 0xFF whatever it holds.
    for (const std::size_t words = std::min(to, m_wordPixels); i < words; ++i) {
        std::uint32_t v;
        std::memcpy(&v, row + m_offsets[i], 4);
        out[i] = kOpaque | v;
    }
    for (; i < to; ++i)
        out[i] = PixelAt(row + m_offsets[i]);
}

#if TESSERA_STRETCH_X86
__attribute__((target("ssse3"))) void StretchRowPicker::PickGroups(const unsigned char* row, std::uint32_t* out) const
{
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    std::size_t i = 0;
    for (const Group& group : m_groups) {
        if (group.base >= 0) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.base));
            // The aligned load relies on the alignas(16) of Group::shuffle; picture rows may start
            // at any address.
            const __m128i picked
                = _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(group.shuffle)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(picked, opaque));
        } else {
            PickPlain(row, out, i, i + 4);
        }
        i += 4;
    }
}
#endif

void StretchRowPicker::Pick(const unsigned char* row, std::uint32_t* out) const
{
    if (!m_usable)
        return;
#if TESSERA_STRETCH_X86
    if (!m_groups.empty())
        PickGroups(row, out);
#endif
    // Ten pixels make two groups and leave pixels 8 and 9; without groups this covers the whole
    // row.
    PickPlain(row, out, 4 * m_groups.size(), m_offsets.size());
}

void StretchRowPicker::PickByPixel(const unsigned char* row, std::uint32_t* out) const
{
    if (!m_usable)
        return;
    for (std::size_t i = 0; i < m_offsets.size(); ++i)
        out[i] = PixelAt(row + m_offsets[i]);
}

void PickScattered(const unsigned char* base, const std::ptrdiff_t* offsets, std::size_t n, bool words,
                   std::uint32_t* out)
{
    if (words) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t v;
            std::memcpy(&v, base + offsets[i], 4);
            out[i] = kOpaque | v;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = PixelAt(base + offsets[i]);
}

void SetStretchVectorsForTesting(bool enabled)
{
    g_vectors = enabled;
}
