/*
 * Turns the alpha bytes of a picture into per-row lists of pixel runs. Build classifies pixels in
 * groups of eight as transparent, mixed or opaque, drops the transparent ones, and merges
 * neighbours into the last run of the row while it walks from left to right. All rows share one
 * list, and the list's length after each row is stored so that a row's runs can be found again.
 * Build also notes the picture's pixel address, size, depth and version, which IsFor compares to
 * tell whether the runs still hold.
 */
#include "imaging/GvCoverage.h"

#include <cstring>

#include "imaging/GvDib.h"

namespace {

enum Class { kTransparent, kMixed, kOpaque };

inline std::uint64_t Load64(const BYTE* p)
{
    // Copied rather than cast, because a row address need not be a multiple of eight.
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Eight pixels at once: four 64-bit words carry eight alpha bytes.
Class Group32(const BYTE* p)
{
    // On a little-endian load this covers bytes 3 and 7, the alphas of two pixels. Colour bits are
    // masked away, so a coloured pixel with alpha 0 still counts as transparent.
    constexpr std::uint64_t alpha = 0xFF000000FF000000ull;
    const std::uint64_t a = Load64(p), b = Load64(p + 8), c = Load64(p + 16), d = Load64(p + 24);
    if (((a | b | c | d) & alpha) == 0)
        return kTransparent;
    if ((a & b & c & d & alpha) == alpha)
        return kOpaque;
    return kMixed;
}

Class Group8(const BYTE* p)
{
    const std::uint64_t v = Load64(p);
    return v == 0 ? kTransparent : v == ~std::uint64_t(0) ? kOpaque : kMixed;
}

// Four groups at once: transparent or opaque when all four are, else mixed
// (each group is then looked at on its own).
Class Block32(const BYTE* p)
{
    constexpr std::uint64_t alpha = 0xFF000000FF000000ull;
    std::uint64_t any = 0, all = alpha;
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t v = Load64(p + 8 * i);
        any |= v;
        all &= v;
    }
    return (any & alpha) == 0 ? kTransparent : (all & alpha) == alpha ? kOpaque : kMixed;
}

Class Block8(const BYTE* p)
{
    std::uint64_t any = 0, all = ~std::uint64_t(0);
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t v = Load64(p + 8 * i);
        any |= v;
        all &= v;
    }
    return any == 0 ? kTransparent : all == ~std::uint64_t(0) ? kOpaque : kMixed;
}

// The last pixels of a row, fewer than a group.
Class Tail(const BYTE* p, int n, int bytes)
{
    bool any = false, all = true;
    for (int i = 0; i < n; ++i) {
        // The last byte of a pixel: offset 3, the alpha, for four bytes, and the value itself for
        // one.
        const BYTE v = p[i * bytes + bytes - 1];
        any = any || v != 0;
        all = all && v == 0xFF;
    }
    return !any ? kTransparent : all ? kOpaque : kMixed;
}

}  // namespace

bool GvCoverage::IsFor(const CGvDib& image, std::uint64_t version) const
{
    // The address alone would not do, since pixels change in place and a freed block's address can
    // be used again.
    return m_version == version && m_pixels == image.GetBits() && m_width == image.GetWidth()
        && m_height == image.GetHeight() && m_bitsPerPixel == image.GetBitsPerPixel();
}

void GvCoverage::Build(const CGvDib& image, bool byGroups)
{
    m_runs.clear();
    m_rowStart.assign(1, 0);
    m_pixels = image.GetBits();
    m_width = image.GetWidth();
    m_height = image.GetHeight();
    m_bitsPerPixel = image.GetBitsPerPixel();
    m_version = image.PixelVersion();
    const int bytes = m_bitsPerPixel / 8;
    // The identity fields are already set, so a refused picture still matches IsFor, with zero
    // rows.
    if (image.IsEmptyImage() || (bytes != 1 && bytes != 4))
        return;
    m_rowStart.reserve(static_cast<std::size_t>(m_height) + 1);
    for (int y = 0; y < m_height; ++y) {
        const BYTE* row = image.RowOf(y);
        const std::size_t first = m_runs.size();
        auto add = [&](int begin, int end, Class c) {
            if (c == kTransparent)
                return;
            if (m_runs.size() > first) {
                GvCoverageRun& last = m_runs.back();
                const bool opaque = c == kOpaque;
                if (last.end == begin && last.opaque == opaque) {
                    last.end = end;
                    return;
                }
                // A short gap after a mixed run joins it (an opaque run stays a copy).
                if (!last.opaque && begin > last.end && begin - last.end <= kGroup) {
                    // Mixed [0, 8) followed by opaque [16, 24) has a gap of 8 and becomes mixed
                    // [0, 24); a gap of 16 starts a new run.
                    last.end = end;
                    last.opaque = false;
                    return;
                }
            }
            m_runs.push_back({ begin, end, c == kOpaque });
        };
        auto group = [&](int at) { return bytes == 4 ? Group32(row + 4 * at) : Group8(row + at); };
        int x = 0;
        constexpr int kBlock = 4 * kGroup;
        // A row of 45 pixels takes one block up to 32, one group up to 40 and a tail of 5.
        for (; !byGroups && x + kBlock <= m_width; x += kBlock) {
            const Class c = bytes == 4 ? Block32(row + 4 * x) : Block8(row + x);
            if (c == kTransparent)
                continue;  // each group would add nothing
            // The size check keeps a run of the row above from being extended.
            if (c == kOpaque && m_runs.size() > first && m_runs.back().end == x && m_runs.back().opaque) {
                m_runs.back().end = x + kBlock;  // each group would extend the run
                continue;
            }
            for (int g = x; g < x + kBlock; g += kGroup)
                add(g, g + kGroup, group(g));
        }
        for (; x + kGroup <= m_width; x += kGroup)
            add(x, x + kGroup, group(x));
        if (x < m_width)
            add(x, m_width, Tail(row + x * bytes, m_width - x, bytes));
        // Stored for rows without runs too, so that their begin and end are equal.
        m_rowStart.push_back(static_cast<std::uint32_t>(m_runs.size()));
    }
}
