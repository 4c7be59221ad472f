// Pixel helpers of the effect composites: colours as blue, green, red bytes
// (a COLORREF 0x00BBGGRR is written in that order), the plain mix, the relief's
// lighten and darken curves, the combination of two colours with 7-bit alpha,
// the clipping shared by every composite, and a walk over the clipped pixels of
// a caller's bitmap. Channel results are clamped to 0..255 rather than wrapped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/wintypes.h"
#include "textfx/ByteBitmap.h"

struct TextRgb {
    std::uint8_t b, g, r;
};

struct TextRgba {
    std::uint8_t b, g, r, a;  // a: 0 (transparent) to 127 (opaque)
};

inline TextRgb ToTextRgb(COLORREF c)
{
    return TextRgb { static_cast<std::uint8_t>((c >> 16) & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
        static_cast<std::uint8_t>(c & 0xFF) };
}

inline std::uint8_t ClampChannel(long long v)
{
    return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
}

// p + t (q - p) / 255 per channel, truncating toward zero.
inline TextRgb MixRgb(TextRgb p, TextRgb q, int t)
{
    auto mix = [t](int a, int b) { return ClampChannel(a + t * (b - a) / 255); };
    return TextRgb { mix(p.b, q.b), mix(p.g, q.g), mix(p.r, q.r) };
}

// MixRgb for weights 0 to 255, where the result lies between p and q: n / 255
// for 0 <= n <= 65025 is (n 0x8081) >> 23, so no division and no clamp.
[[gnu::always_inline]] inline std::uint8_t MixChannelByWeight(int a, int b, int t)
{
    int d = b - a;
    int n = static_cast<int>((static_cast<unsigned>(t * (d < 0 ? -d : d)) * 0x8081u) >> 23);
    return static_cast<std::uint8_t>(d < 0 ? a - n : a + n);
}

[[gnu::always_inline]] inline TextRgb MixRgbByWeight(TextRgb p, TextRgb q, int t)
{
    return TextRgb { MixChannelByWeight(p.b, q.b, t), MixChannelByWeight(p.g, q.g, t), MixChannelByWeight(p.r, q.r, t) };
}

// 255 (1 - factor (1 - g)^exponent) per channel, g = c / 255.
inline TextRgb LightenRgb(TextRgb p, double exponent, double factor)
{
    auto lighten = [&](int c) {
        double g = c / 255.0;
        if (g == 0)
            return ClampChannel(static_cast<long long>(255 - factor * 255));
        return ClampChannel(static_cast<long long>((1 - std::pow(1 - g, exponent) * factor) * c / g));
    };
    return TextRgb { lighten(p.b), lighten(p.g), lighten(p.r) };
}

// 255 factor g^exponent per channel.
inline TextRgb DarkenRgb(TextRgb p, double exponent, double factor)
{
    auto darken = [&](int c) {
        double g = c / 255.0;
        if (g == 0)
            return static_cast<std::uint8_t>(0);
        return ClampChannel(static_cast<long long>(std::pow(g, exponent) * c * factor / g));
    };
    return TextRgb { darken(p.b), darken(p.g), darken(p.r) };
}

// `o` over `u`, both with 7-bit alpha.
inline TextRgba RgbaOver(TextRgba u, TextRgba o)
{
    int au = u.a == 0 ? 0 : u.a + 1;
    int ao = o.a == 0 ? 0 : o.a + 1;
    int w = ((ao - au) * 128) / 255 + 127;
    if (w <= 0)
        w = 0;
    auto channel = [&](int uc, int oc) {
        int d = uc * u.a / 127;
        return ClampChannel(d + (oc - d) * w / 255);
    };
    TextRgba out;
    out.b = channel(u.b, o.b);
    out.g = channel(u.g, o.g);
    out.r = channel(u.r, o.r);
    out.a = static_cast<std::uint8_t>(std::clamp(127 - (127 - u.a) * (127 - o.a) / 127, 0, 127));
    return out;
}

// Coverage weighted by a transparency: c (128 - t) / 128, never below 0.
inline int Weighted(int c, int transparency)
{
    return std::max(0, c * (128 - transparency) / 128);
}

// The class-wide quality switch of the composites.
bool TextQualityMode();
void SetTextQualityMode(bool on);

// A caller's DIB: rows padded to 4 bytes, bottom-up when the header's height
// is positive, top-down when it is negative.
struct DibTarget {
    std::uint8_t* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    int bytesPerPixel { 0 };
    bool bottomUp { true };

    // The target, when the header describes a bitmap of `bitCount` bits.
    static bool From(const BITMAPINFOHEADER* header, std::uint8_t* bits, int bitCount, DibTarget& target)
    {
        if (!header || !bits || header->biWidth <= 0 || header->biHeight == 0 || header->biBitCount != bitCount)
            return false;
        target.bits = bits;
        target.width = header->biWidth;
        target.height = header->biHeight > 0 ? header->biHeight : -header->biHeight;
        target.stride = static_cast<int>((static_cast<long long>(target.width) * bitCount + 31) / 32 * 4);
        target.bytesPerPixel = bitCount / 8;
        target.bottomUp = header->biHeight > 0;
        return true;
    }

    // Pixel at column x of top-down row y.
    std::uint8_t* Pixel(int x, int y) const
    {
        int stored = bottomUp ? height - 1 - y : y;
        return bits + static_cast<std::ptrdiff_t>(stored) * stride + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
    }
};

// The part of an extent that lands inside a bitmap: extent pixels
// (left .. left + width - 1, top .. top + height - 1) go to bitmap pixels from (x, y).
struct ClippedArea {
    int x { 0 }, y { 0 };
    int left { 0 }, top { 0 };
    int width { 0 }, height { 0 };
};

// Clips the clip rectangle (extent coordinates, its top-left drawn at (x, y))
// to the extent and then to the bitmap; false when nothing is left.
inline bool ClipToExtentAndBitmap(int extentWidth, int extentHeight, int bitmapWidth, int bitmapHeight, int x, int y,
    int left, int top, int right, int bottom, ClippedArea& area)
{
    long long lx = x, ly = y, l = left, t = top, r = right, b = bottom;
    if (l < 0) {
        lx += -l;
        l = 0;
    }
    r = std::min<long long>(r, extentWidth);
    if (l >= r)
        return false;
    if (t < 0) {
        ly += -t;
        t = 0;
    }
    b = std::min<long long>(b, extentHeight);
    if (t >= b)
        return false;
    if (lx >= bitmapWidth || ly >= bitmapHeight)
        return false;
    long long w = r - l, h = b - t;
    if (lx < 0) {
        l += -lx;
        w -= -lx;
        lx = 0;
    }
    if (ly < 0) {
        t += -ly;
        h -= -ly;
        ly = 0;
    }
    w = std::min<long long>(w, bitmapWidth - lx);
    h = std::min<long long>(h, bitmapHeight - ly);
    if (w <= 0 || h <= 0)
        return false;
    area = ClippedArea { static_cast<int>(lx), static_cast<int>(ly), static_cast<int>(l), static_cast<int>(t),
        static_cast<int>(w), static_cast<int>(h) };
    return true;
}

// A coverage placed in the extent with its top-left at (x, y).
struct PlacedCoverage {
    const CByteBitmap* coverage { nullptr };
    int x { 0 };
    int y { 0 };

    // Value at extent pixel (X, Y), top-down; 0 outside the coverage.
    int At(int X, int Y) const
    {
        if (!coverage)
            return 0;
        int cx = X - x;
        int cy = Y - y;
        if (cx < 0 || cy < 0 || cx >= coverage->Width() || cy >= coverage->Height())
            return 0;
        return coverage->Row(coverage->Height() - 1 - cy)[cx];
    }

    // Values at extent pixels (left .. left + width - 1, Y) into `line`; 0 outside the coverage.
    void FillRow(int Y, int left, int width, std::uint8_t* line) const
    {
        std::memset(line, 0, static_cast<std::size_t>(width));
        if (!coverage)
            return;
        int cy = Y - y;
        if (cy < 0 || cy >= coverage->Height())
            return;
        const std::uint8_t* row = coverage->Row(coverage->Height() - 1 - cy);
        long long from = std::max<long long>(left, x);
        long long to = std::min<long long>(static_cast<long long>(left) + width, static_cast<long long>(x) + coverage->Width());
        if (from < to)
            std::memcpy(line + (from - left), row + (from - x), static_cast<std::size_t>(to - from));
    }
};

// Calls f(pixel, X, Y) for every pixel of the clipped area, X and Y in extent coordinates.
template <typename F>
void ForEachPixel(const DibTarget& target, const ClippedArea& area, F&& f)
{
    for (int row = 0; row < area.height; ++row) {
        std::uint8_t* p = target.Pixel(area.x, area.y + row);
        int Y = area.top + row;
        for (int col = 0; col < area.width; ++col, p += target.bytesPerPixel)
            f(p, area.left + col, Y);
    }
}

// Calls f(pixel, a, b) with the values of two placed coverages, for composites
// that leave a pixel alone where neither covers it: rows are read whole and
// pixels where both are 0 passed over, eight at a time where they can.
template <typename F>
void ForEachCoveredPixel(const DibTarget& target, const ClippedArea& area, const PlacedCoverage& a,
    const PlacedCoverage& b, F&& f)
{
    std::vector<std::uint8_t> lineA(static_cast<std::size_t>(area.width));
    std::vector<std::uint8_t> lineB(static_cast<std::size_t>(area.width));
    for (int row = 0; row < area.height; ++row) {
        int Y = area.top + row;
        a.FillRow(Y, area.left, area.width, lineA.data());
        b.FillRow(Y, area.left, area.width, lineB.data());
        std::uint8_t* p = target.Pixel(area.x, area.y + row);
        for (int col = 0; col < area.width;) {
            if (col + 8 <= area.width) {
                std::uint64_t wa, wb;
                std::memcpy(&wa, lineA.data() + col, sizeof wa);
                std::memcpy(&wb, lineB.data() + col, sizeof wb);
                if ((wa | wb) == 0) {
                    col += 8;
                    continue;
                }
            }
            if (lineA[col] | lineB[col])
                f(p + static_cast<std::ptrdiff_t>(col) * target.bytesPerPixel, lineA[col], lineB[col]);
            ++col;
        }
    }
}

inline TextRgb ReadRgb(const std::uint8_t* p)
{
    return TextRgb { p[0], p[1], p[2] };
}

inline void WriteRgb(std::uint8_t* p, TextRgb c)
{
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

inline void WriteRgba(std::uint8_t* p, TextRgba c)
{
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
}
