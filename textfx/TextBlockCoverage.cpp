// CTextBlock: the coverage pipeline. A drawn glyph bitmap (0 or 255) becomes
// the block's box-sized coverage: grown for the soft shadow, anti-aliased,
// softened by a box filter whose output is bent by the soft-edge level, or
// copied. The box filter keeps one running sum per column and a sliding sum
// along the row, so its cost does not grow with the radius; the level curve is
// evaluated once per average value, not once per pixel.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "textfx/TextBlock.h"

namespace {

// Box filter over a box-sized input: every output pixel gets table[S / A] (or,
// in mode 0, 255 for any coverage) of its (2r + 1)² window, outside pixels 0.
// As first written: the reference of BoxFilter.
std::unique_ptr<CByteBitmap> BoxFilterPlain(const CByteBitmap& in, int radius, int mode, double exponent)
{
    int w = in.Width();
    int h = in.Height();
    auto out = CByteBitmap::Create(w, h);
    long long side = 2LL * radius + 1;
    int area = static_cast<int>(side * side);
    std::array<std::uint8_t, 256> table {};
    for (int m = 0; m < 256; ++m)
        table[m] = static_cast<std::uint8_t>(CTextBlock::ApplyEdgeLevel(m, 1, mode == 0 ? 1 : mode, exponent));
    std::vector<long long> columns(w, 0);
    auto addRow = [&](int r, int sign) {
        if (r < 0 || r >= h)
            return;
        const std::uint8_t* row = in.Row(r);
        for (int x = 0; x < w; ++x)
            columns[x] += sign * row[x];
    };
    for (int r = 0; r <= radius && r < h; ++r)
        addRow(r, 1);
    for (int r = 0; r < h; ++r) {
        std::uint8_t* dst = out->Row(r);
        long long sum = 0;
        for (int x = 0; x <= radius && x < w; ++x)
            sum += columns[x];
        for (int x = 0; x < w; ++x) {
            if (mode == 0)
                dst[x] = sum != 0 ? 255 : 0;
            else
                dst[x] = table[static_cast<std::size_t>(std::min<long long>(sum / area, 255))];
            long long enter = static_cast<long long>(x) + radius + 1;
            long long leave = static_cast<long long>(x) - radius;
            if (enter < w)
                sum += columns[enter];
            if (leave >= 0)
                sum -= columns[leave];
        }
        addRow(static_cast<int>(std::min<long long>(static_cast<long long>(r) + radius + 1, h)), 1);
        addRow(static_cast<int>(std::max<long long>(static_cast<long long>(r) - radius, -1)), -1);
    }
    return out;
}

// The same with the column sums padded by zeros on both sides (no tests at the
// ends of a row) and the division by the area turned into a multiplication.
std::unique_ptr<CByteBitmap> BoxFilter(const CByteBitmap& in, int radius, int mode, double exponent)
{
    if (CTextBlock::PlainRoute() || radius < 0 || radius > 255)
        return BoxFilterPlain(in, radius, mode, exponent);
    int w = in.Width();
    int h = in.Height();
    auto out = CByteBitmap::Create(w, h);
    int side = 2 * radius + 1;
    int area = side * side;  // below 2^18: sums stay below 2^26
    std::array<std::uint8_t, 256> table {};
    for (int m = 0; m < 256; ++m)
        table[m] = static_cast<std::uint8_t>(CTextBlock::ApplyEdgeLevel(m, 1, mode == 0 ? 1 : mode, exponent));
    // sum / area as a multiplication: with m = ceil(2^48 / area), (sum m) >> 48
    // is exact while sum (m area - 2^48) < 2^48, which holds for sums up to
    // 255 area and areas below 2^18; the product stays below 2^57.
    const std::uint64_t reciprocal = ((std::uint64_t { 1 } << 48) + area - 1) / area;
    int pad = radius + 1;
    std::vector<std::int32_t> padded(static_cast<std::size_t>(w) + 2 * pad, 0);
    std::int32_t* columns = padded.data() + pad;
    auto addRow = [&](int r, int sign) {
        if (r < 0 || r >= h)
            return;
        const std::uint8_t* row = in.Row(r);
        for (int x = 0; x < w; ++x)
            columns[x] += sign * row[x];
    };
    for (int r = 0; r <= radius && r < h; ++r)
        addRow(r, 1);
    for (int r = 0; r < h; ++r) {
        std::uint8_t* dst = out->Row(r);
        std::int32_t sum = 0;
        for (int x = -radius; x <= 0; ++x)
            sum += columns[x + radius];
        const std::int32_t* enter = columns + radius + 1;
        const std::int32_t* leave = columns - radius;
        if (mode == 0) {
            for (int x = 0; x < w; ++x) {
                dst[x] = sum != 0 ? 255 : 0;
                sum += enter[x] - leave[x];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                dst[x] = table[(static_cast<std::uint64_t>(sum) * reciprocal) >> 48];
                sum += enter[x] - leave[x];
            }
        }
        if (r + radius + 1 < h)
            addRow(r + radius + 1, 1);
        if (r - radius >= 0)
            addRow(r - radius, -1);
    }
    return out;
}

}  // namespace

double CTextBlock::EdgeExponent(int level)
{
    if (level == 0)
        return 0;
    double base = (std::abs(level) + 1) * 0.2 + 0.8;
    double e = base * base;
    return level > 0 ? -e : e;
}

int CTextBlock::ApplyEdgeLevel(int sum, int area, int mode, double exponent)
{
    if (mode == 0)
        return sum != 0 ? 255 : 0;
    if (area <= 0)
        return 0;
    int m = sum / area;
    if (exponent == 0)
        return m;
    double v = m / 255.0;
    if (v == 0)
        return 0;
    if (exponent > 0)
        return static_cast<int>(std::pow(v, exponent) * m / v);
    return static_cast<int>((1 - std::pow(1 + v, exponent)) * m / v);
}

int CTextBlock::SofteningWidth() const
{
    switch (EffectClass()) {
    case TFX_OUTLINE: return m_settings.outline.softWidth;
    case TFX_SOFT_SHADOW: return m_settings.softShadow.softWidth;
    case TFX_RELIEF: return m_settings.relief.softWidth;
    default: return m_settings.text.softWidth;
    }
}

int CTextBlock::SofteningLevel() const
{
    switch (EffectClass()) {
    case TFX_OUTLINE: return static_cast<std::int8_t>(m_settings.outline.softLevel & 0xFF);
    case TFX_RELIEF: return m_settings.relief.softLevel;
    default: return m_settings.text.softLevel;
    }
}

std::unique_ptr<CByteBitmap> CTextBlock::CopyCoverage(const CByteBitmap& glyph) const
{
    int half = EffectMargin() / 2;
    auto box = CByteBitmap::Create(m_settings.font.boxWidth, m_settings.font.boxHeight);
    int columns = std::min(glyph.Width(), box->Width() - half);
    for (int r = 0; r < glyph.Height() && r + half < box->Height(); ++r)
        if (columns > 0)
            std::memcpy(box->Row(r + half) + half, glyph.Row(r), columns);
    return box;
}

std::unique_ptr<CByteBitmap> CTextBlock::Spread(const CByteBitmap& glyph, int offset, int radius) const
{
    (void)offset;
    auto placed = CopyCoverage(glyph);
    return BoxFilter(*placed, radius, 0, 0);
}

std::unique_ptr<CByteBitmap> CTextBlock::SoftenCoverage(const CByteBitmap& box, int width, int level) const
{
    return BoxFilter(box, width, 1, EdgeExponent(level));
}

std::unique_ptr<CByteBitmap> CTextBlock::SoftenPlaced(const CByteBitmap& glyph, int offset, int width, int level) const
{
    (void)offset;
    auto placed = CopyCoverage(glyph);
    return BoxFilter(*placed, width, 1, EdgeExponent(level));
}

void CTextBlock::BuildCoverage(const CByteBitmap& glyph)
{
    m_coverage.reset();
    int margin = EffectMargin();
    SetBoxSize(glyph.Width() + margin, glyph.Height() + margin);
    int half = margin / 2;
    std::unique_ptr<CByteBitmap> coverage;
    if (EffectClass() == TFX_SOFT_SHADOW && m_settings.softShadow.spreadRadius != 0)
        coverage = Spread(glyph, half, m_settings.softShadow.spreadRadius);
    if (m_settings.layout.smoothing)
        coverage = coverage ? AntiAlias(*coverage, true) : SmoothGlyph(glyph);
    int width = SofteningWidth();
    if (width != 0)
        coverage = coverage ? SoftenCoverage(*coverage, width, SofteningLevel()) : SoftenPlaced(glyph, half, width, SofteningLevel());
    if (!coverage)
        coverage = CopyCoverage(glyph);
    m_coverage = std::move(coverage);
}
