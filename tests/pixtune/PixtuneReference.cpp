// The colour effects as first written: plain per-pixel loops in int arithmetic.
// The tests hold the library to these pixels wherever these loops are defined.
#include "tests/pixtune/PixtuneReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/wintypes.h"

namespace {

// Points into the caller's packed bitmap and owns nothing, so it must not outlive that memory.
// Rows count in stored order, which means y = 0 is the bottom row of a bitmap with positive
// height. The three bytes of a pixel lie in the order blue, green, red.
struct Picture {
    std::uint8_t* bits;
    int width;
    int height;
    std::size_t stride;
    std::uint8_t* At(int x, int y) const { return bits + stride * static_cast<std::size_t>(y) + 3 * x; }
};

std::uint8_t Clamp(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Mixes the changed value with the original by strength 0..255.
std::uint8_t Mix(int original, int changed, int strength)
{
    // Strength 0 returns the original and 255 the changed value, clamped to a byte. Adding or
    // taking 127 before the division rounds to the nearest value in both directions: from 100 to
    // 101, strength 127 gives 254 / 255 = 0 and stays at 100, while 128 gives 255 / 255 = 1. The
    // clamp comes after mixing, so a changed value beyond 255 counts in full: 200 towards 300 at
    // 128 gives 250, not the 228 that a limit of 255 would give.
    strength = std::clamp(strength, 0, 255);
    const int scaled = (changed - original) * strength;
    return Clamp(original + (scaled >= 0 ? scaled + 127 : scaled - 127) / 255);
}

// Calls f with red, green, blue by reference, the reverse of the order in memory. f may leave
// values outside 0..255, because Mix needs the unclamped result and limits it itself.
template <typename F>
void EachPixel(const Picture& p, int strength, F f)
{
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* px = p.At(x, y);
            int b = px[0], g = px[1], r = px[2];
            int nb = b, ng = g, nr = r;
            f(nr, ng, nb);
            px[0] = Mix(b, nb, strength);
            px[1] = Mix(g, ng, strength);
            px[2] = Mix(r, nr, strength);
        }
    }
}

void Convolve(const Picture& p, const int kernel[9], int divisor, int bias, int strength)
{
    // The sums must read unchanged neighbours. Without the copy, the row above and the pixel to
    // the left would already hold filtered values.
    std::vector<std::uint8_t> copy(p.bits, p.bits + p.stride * p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int sum[3] = { 0, 0, 0 };
            for (int ky = -1; ky <= 1; ++ky) {
                // A neighbour beyond the border is replaced by the nearest edge pixel, so a 1x1
                // picture reads its one pixel nine times.
                const int sy = std::clamp(y + ky, 0, p.height - 1);
                for (int kx = -1; kx <= 1; ++kx) {
                    const int sx = std::clamp(x + kx, 0, p.width - 1);
                    const std::uint8_t* s = copy.data() + p.stride * sy + 3 * sx;
                    const int k = kernel[(ky + 1) * 3 + kx + 1];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += k * s[c];
                }
            }
            std::uint8_t* px = p.At(x, y);
            const std::uint8_t* orig = copy.data() + p.stride * y + 3 * x;
            // The integer division drops the fraction towards zero, so a blur sum of 31 over 16
            // gives 1.
            for (int c = 0; c < 3; ++c)
                px[c] = Mix(orig[c], sum[c] / divisor + bias, strength);
        }
    }
}

// The first index of the table is the byte position in the pixel, so 0 is blue and 2 is red.
void ApplyLut(const Picture& p, const std::uint8_t lut[3][256], int strength)
{
    EachPixel(p, strength, [&](int& r, int& g, int& b) {
        b = lut[0][b];
        g = lut[1][g];
        r = lut[2][r];
    });
}

void Histogram(const Picture& p, std::vector<long>& counts, int channel)
{
    // Clears the counts of the previous channel, since callers reuse one vector for all three.
    counts.assign(256, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ++counts[p.At(x, y)[channel]];
}

void AutoLevels(const Picture& p, int strength)
{
    std::uint8_t lut[3][256];
    const long total = static_cast<long>(p.width) * p.height;
    std::vector<long> counts;
    for (int c = 0; c < 3; ++c) {
        Histogram(p, counts, c);
        // Ignore the darkest and brightest half percent.
        long cut = total / 200, seen = 0;
        int lo = 0, hi = 255;
        // Stops at the first value where the running count exceeds cut. With 1000 pixels cut is 5,
        // so five outliers are passed over; below 200 pixels cut is 0 and just the empty values
        // are.
        while (lo < 255 && (seen += counts[lo]) <= cut)
            ++lo;
        seen = 0;
        while (hi > 0 && (seen += counts[hi]) <= cut)
            --hi;
        // A channel with a single value leaves hi equal to lo and keeps its values, which also
        // avoids dividing by zero.
        for (int v = 0; v < 256; ++v)
            lut[c][v] = hi > lo ? Clamp((v - lo) * 255 / (hi - lo)) : static_cast<std::uint8_t>(v);
    }
    ApplyLut(p, lut, strength);
}

void Equalise(const Picture& p, int strength)
{
    std::uint8_t lut[3][256];
    const long total = static_cast<long>(p.width) * p.height;
    std::vector<long> counts;
    for (int c = 0; c < 3; ++c) {
        Histogram(p, counts, c);
        long running = 0;
        for (int v = 0; v < 256; ++v) {
            running += counts[v];
            // The brightest value present always maps to 255, because running has then reached
            // total. A channel of one flat value therefore becomes 255.
            lut[c][v] = Clamp(static_cast<int>(running * 255 / total));
        }
    }
    ApplyLut(p, lut, strength);
}

void HueRotate(const Picture& p, int degrees, int strength)
{
    // Rotation about the grey axis in RGB space.
    const double a = degrees * M_PI / 180.0;
    // Each matrix row adds up to c + 3k = 1, so greys keep their value. At 120 degrees the matrix
    // moves red to green, green to blue and blue to red.
    const double c = std::cos(a), s = std::sin(a), k = (1.0 - c) / 3.0, q = std::sqrt(1.0 / 3.0) * s;
    const double m[3][3] = { { c + k, k - q, k + q }, { k + q, c + k, k - q }, { k - q, k + q, c + k } };
    EachPixel(p, strength, [&](int& r, int& g, int& b) {
        // All three sums are taken before any is stored, because r, g and b are references that
        // the later rows still read.
        const double rr = m[0][0] * r + m[0][1] * g + m[0][2] * b;
        const double gg = m[1][0] * r + m[1][1] * g + m[1][2] * b;
        const double bb = m[2][0] * r + m[2][1] * g + m[2][2] * b;
        r = static_cast<int>(std::lround(rr));
        g = static_cast<int>(std::lround(gg));
        b = static_cast<int>(std::lround(bb));
    });
}

void Mosaic(const Picture& p, int block)
{
    block = std::clamp(block, 1, 64);
    for (int by = 0; by < p.height; by += block) {
        for (int bx = 0; bx < p.width; bx += block) {
            // Blocks at the right and lower edges may be smaller, and n below counts just the
            // pixels they really hold.
            const int ey = std::min(by + block, p.height), ex = std::min(bx + block, p.width);
            long sum[3] = { 0, 0, 0 };
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p.At(x, y)[c];
            const long n = static_cast<long>(ey - by) * (ex - bx);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        p.At(x, y)[c] = static_cast<std::uint8_t>(sum[c] / n);
        }
    }
}

int Grey(int r, int g, int b)
{
    // The weights add up to 256, so white stays 255, and the 128 rounds to nearest.
    return (r * 77 + g * 150 + b * 29 + 128) >> 8;
}

}  // namespace

// Returns 1 when the effect ran and 0, with the pixels untouched, when it refused. Effects 0, 7
// and 12 ignore p2, effect 4 takes it as the upper limit, and the others as strength.
int ReferencePixtune(void* packedDib, int effect, int p1, int p2)
{
    if (!packedDib || effect < 0 || effect > 12)
        return 0;
    BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    if (header.biSize != 40 || header.biBitCount != 24 || header.biCompression != BI_RGB || header.biWidth <= 0
        || header.biHeight == 0 || header.biWidth > 0x7FFF || header.biHeight > 0x7FFF || header.biHeight < -0x7FFF)
        return 0;
    Picture p;
    // The pixels follow the header and a colour table of biClrUsed four-byte entries.
    p.bits = static_cast<std::uint8_t*>(packedDib) + 40 + 4 * header.biClrUsed;
    p.width = header.biWidth;
    p.height = std::abs(header.biHeight);
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    p.stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t(3);

    switch (effect) {
    case 0:
        EachPixel(p, 255, [&](int& r, int& g, int& b) {
            r += p1;
            g += p1;
            b += p1;
        });
        break;
    case 1: {
        const int k[9] = { 0, -1, 0, -1, 5, -1, 0, -1, 0 };
        Convolve(p, k, 1, 0, p2);
        break;
    }
    case 2: {
        const int k[9] = { 1, 2, 1, 2, 4, 2, 1, 2, 1 };
        Convolve(p, k, 16, 0, p2);
        break;
    }
    case 3:
        EachPixel(p, p2, [](int& r, int& g, int& b) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        });
        break;
    case 4: {
        // Must come before the table is built, which divides by p2 - p1.
        if (p2 <= p1)
            return 0;
        std::uint8_t lut[3][256];
        for (int v = 0; v < 256; ++v)
            lut[0][v] = lut[1][v] = lut[2][v] = Clamp((v - p1) * 255 / (p2 - p1));
        ApplyLut(p, lut, 255);
        break;
    }
    case 5: AutoLevels(p, p2); break;
    case 6: Equalise(p, p2); break;
    case 7: {
        const int levels = std::clamp(p1, 2, 64);
        EachPixel(p, 255, [&](int& r, int& g, int& b) {
            // With 4 levels, 100 falls in step 1 and becomes 85, while 255 falls in step 3 and
            // stays 255. At least 2 levels are needed for the divisor.
            auto q = [&](int v) { return (v * levels / 256) * 255 / (levels - 1); };
            r = q(r);
            g = q(g);
            b = q(b);
        });
        break;
    }
    case 8: {
        const int k[9] = { -2, -1, 0, -1, 1, 1, 0, 1, 2 };
        Convolve(p, k, 1, 0, p2);
        break;
    }
    case 9: HueRotate(p, p1, p2); break;
    case 10:
        EachPixel(p, p2, [](int& r, int& g, int& b) {
            const int y = Grey(r, g, b);
            r = y + 40;
            g = y + 20;
            b = y - 20;
        });
        break;
    case 11:
        EachPixel(p, p2, [](int& r, int& g, int& b) { r = g = b = Grey(r, g, b); });
        break;
    case 12: Mosaic(p, p1); break;
    }
    return 1;
}
