// The colour effects. Per-channel effects become one 256-entry table with the
// strength folded in; the weighted mixes, the 3 x 3 kernels and the hue turn run
// row by row with vector loops for full strength (what the program passes) and a
// scalar loop for everything else. Effects that need neighbours read copies of
// the rows they overwrite, so a pass never reads what it has already written.
#include "pixtune/Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define PIXTUNE_X86 1
#endif

namespace pixtune {
namespace {

using Table = std::array<std::uint8_t, 256>;

std::uint8_t Clamp(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Strength 0..255 (anything else is held to that range) mixes the changed value
// with the original; 255 gives the changed value itself. Changed values stay
// within a few thousand of 0, so the product fits an int.
int Strength(int strength)
{
    return std::clamp(strength, 0, 255);
}

std::uint8_t Mix(int original, int changed, int strength)
{
    const int scaled = (changed - original) * strength;
    return Clamp(original + (scaled >= 0 ? scaled + 127 : scaled - 127) / 255);
}

// --- row loops: plain versions --------------------------------------------------

void LutRowScalar(std::uint8_t* row, std::size_t n, const std::uint8_t* table)
{
    for (std::size_t i = 0; i < n; ++i)
        row[i] = table[row[i]];
}

int Grey(int r, int g, int b)
{
    return (r * 77 + g * 150 + b * 29 + 128) >> 8;
}

// Pixels from `from` on: each channel mixed with its changed value, which
// changed(pixel, values) gives for B, G, R. At strength 255 the mix is the
// changed value clamped.
template <typename Changed>
void MixRow(std::uint8_t* row, int from, int width, int strength, Changed changed)
{
    for (int x = from; x < width; ++x) {
        std::uint8_t* px = row + 3 * x;
        int v[3];
        changed(px, v);
        for (int c = 0; c < 3; ++c)
            px[c] = Mix(px[c], v[c], strength);
    }
}

// The 3 x 3 kernels, applied to the picture as it was, edges replicated; the sum
// is divided by 2^shift (every kernel with a divisor sums to no less than zero).
struct Taps {
    int k[9];
    int shift;
};
constexpr Taps kSharpen { { 0, -1, 0, -1, 5, -1, 0, -1, 0 }, 0 };
constexpr Taps kSoften { { 1, 2, 1, 2, 4, 2, 1, 2, 1 }, 4 };
constexpr Taps kEmboss { { -2, -1, 0, -1, 1, 1, 0, 1, 2 }, 0 };

// Kernel sum at byte i of a row of n bytes: neighbours are 3 bytes away, and a
// missing one (first or last pixel) is the byte itself.
template <const Taps& T>
int KernelAt(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* down, std::size_t i, std::size_t n)
{
    const std::size_t l = i >= 3 ? i - 3 : i, r = i + 3 < n ? i + 3 : i;
    const int sum = T.k[0] * up[l] + T.k[1] * up[i] + T.k[2] * up[r] + T.k[3] * cur[l] + T.k[4] * cur[i]
                    + T.k[5] * cur[r] + T.k[6] * down[l] + T.k[7] * down[i] + T.k[8] * down[r];
    return sum >> T.shift;
}

template <const Taps& T>
void KernelRowScalar(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* down, std::uint8_t* out,
                     std::size_t from, std::size_t to, std::size_t n)
{
    for (std::size_t i = from; i < to; ++i)
        out[i] = Clamp(KernelAt<T>(up, cur, down, i, n));
}

// Hue turn: each pixel's new (B, G, R) is the sum of three table rows, one per
// source channel, added red, green, blue as the matrix product is; rounded half
// away from zero.
struct HueTables {
    alignas(32) double t[3][256][4];  // [source R, G, B][value][out B, G, R, unused]
};

void HueChange(const HueTables& h, const std::uint8_t* px, int v[3])
{
    const double* r = h.t[0][px[2]];
    const double* g = h.t[1][px[1]];
    const double* b = h.t[2][px[0]];
    for (int c = 0; c < 3; ++c)
        v[c] = static_cast<int>(std::lround(r[c] + g[c] + b[c]));
}

// --- row loops: vector versions -------------------------------------------------

#if PIXTUNE_X86

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void LutRowVbmi(std::uint8_t* row, std::size_t n,
                                                                        const std::uint8_t* table)
{
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(row + i);
        const __m512i lo = _mm512_permutex2var_epi8(t0, v, t1), hi = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_storeu_si512(row + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi));
    }
    if (i < n) {
        const __mmask64 k = (std::uint64_t { 1 } << (n - i)) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(k, row + i);
        const __m512i lo = _mm512_permutex2var_epi8(t0, v, t1), hi = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_mask_storeu_epi8(row + i, k, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi));
    }
}

// Sixteen 16-entry lookups, one per high nibble: the value minus 16 k has a high
// nibble of zero only in lookup k, and lifting it by 0x70 with saturation sets the
// top bit everywhere else, which makes the byte shuffle give zero there.
__attribute__((target("avx2"))) void LutRowAvx2(std::uint8_t* row, std::size_t n, const std::uint8_t* table)
{
    __m256i rows[16];
    for (int k = 0; k < 16; ++k)
        rows[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
    const __m256i step = _mm256_set1_epi8(16), lift = _mm256_set1_epi8(0x70);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        __m256i out = _mm256_shuffle_epi8(rows[0], _mm256_adds_epu8(x, lift));
        for (int k = 1; k < 16; ++k) {
            x = _mm256_sub_epi8(x, step);
            out = _mm256_or_si256(out, _mm256_shuffle_epi8(rows[k], _mm256_adds_epu8(x, lift)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
    }
    LutRowScalar(row + i, n - i, table);
}

// Full strength, eight pixels a step; returns the pixels done. The weights 29,
// 150, 77 are split as B 29 + G 99 | G 51 + R 77 so that each sum of a byte pair's
// products fits a signed 16-bit lane.
__attribute__((target("avx2"))) int GreyRowAvx2(std::uint8_t* row, int width, const int offsets[3])
{
    const __m256i gather = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 0, 1, 1, 2, 3, 4, 4,
                                            5, 6, 7, 7, 8, 9, 10, 10, 11);
    const __m256i weights = _mm256_set1_epi32(29 | 99 << 8 | 51 << 16 | 77 << 24);
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1, 0, 0, 0, 4, 4, 4,
                                            8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
    std::uint8_t add[32] = {}, sub[32] = {};
    for (int i = 0; i < 12; ++i) {
        add[i] = add[16 + i] = static_cast<std::uint8_t>(std::max(offsets[i % 3], 0));
        sub[i] = sub[16 + i] = static_cast<std::uint8_t>(std::max(-offsets[i % 3], 0));
    }
    const __m256i addV = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add));
    const __m256i subV = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sub));
    const __m256i compact = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i ones = _mm256_set1_epi16(1), half = _mm256_set1_epi32(128);
    int x = 0;
    // Reads 28 bytes and writes 24, so the next step still reads the picture as it was.
    for (; 3 * x + 28 <= 3 * width; x += 8) {
        std::uint8_t* p = row + 3 * x;
        const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p));
        const __m256i pairs = _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, gather), weights);
        const __m256i y = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, ones), half), 8);
        __m256i out = _mm256_subs_epu8(_mm256_adds_epu8(_mm256_shuffle_epi8(y, spread), addV), subV);
        out = _mm256_permutevar8x32_epi32(out, compact);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(out));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(out, 1));
    }
    return x;
}

template <int K>
__attribute__((target("avx2"))) inline __m256i AddTap(__m256i acc, const std::uint8_t* p)
{
    if constexpr (K == 0) {
        return acc;
    } else {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if constexpr (K == 1)
            return _mm256_add_epi16(acc, v);
        else if constexpr (K == -1)
            return _mm256_sub_epi16(acc, v);
        else
            return _mm256_add_epi16(acc, _mm256_mullo_epi16(v, _mm256_set1_epi16(K)));
    }
}

// Sixteen sums of one half: every value fits 16 bits (at most 8 x 255 in size).
template <const Taps& T>
__attribute__((target("avx2"))) inline __m256i KernelSixteen(const std::uint8_t* up, const std::uint8_t* cur,
                                                           const std::uint8_t* down)
{
    __m256i acc = _mm256_setzero_si256();
    acc = AddTap<T.k[0]>(acc, up - 3);
    acc = AddTap<T.k[1]>(acc, up);
    acc = AddTap<T.k[2]>(acc, up + 3);
    acc = AddTap<T.k[3]>(acc, cur - 3);
    acc = AddTap<T.k[4]>(acc, cur);
    acc = AddTap<T.k[5]>(acc, cur + 3);
    acc = AddTap<T.k[6]>(acc, down - 3);
    acc = AddTap<T.k[7]>(acc, down);
    acc = AddTap<T.k[8]>(acc, down + 3);
    return T.shift ? _mm256_srai_epi16(acc, T.shift) : acc;
}

template <const Taps& T>
__attribute__((target("avx2"))) void KernelRowAvx2(const std::uint8_t* up, const std::uint8_t* cur,
                                                   const std::uint8_t* down, std::uint8_t* out, std::size_t n)
{
    // Bytes 3 .. n-4 have both neighbours; 32 of them a step.
    std::size_t i = 3;
    for (; n >= 6 && i + 32 <= n - 3; i += 32) {
        const __m256i a = KernelSixteen<T>(up + i, cur + i, down + i);
        const __m256i b = KernelSixteen<T>(up + i + 16, cur + i + 16, down + i + 16);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    KernelRowScalar<T>(up, cur, down, out, 0, std::min<std::size_t>(3, n), n);
    KernelRowScalar<T>(up, cur, down, out, i, n, n);
}

__attribute__((target("avx2"))) inline __m128i HuePixelAvx2(const std::uint8_t* px, const HueTables& h)
{
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_load_pd(h.t[0][px[2]]), _mm256_load_pd(h.t[1][px[1]])),
                                      _mm256_load_pd(h.t[2][px[0]]));
    // Round half away from zero: the fraction left by truncation is exact.
    const __m256d whole = _mm256_round_pd(sum, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d frac = _mm256_sub_pd(sum, whole), one = _mm256_set1_pd(1.0);
    __m256d rounded = _mm256_add_pd(whole, _mm256_and_pd(_mm256_cmp_pd(frac, _mm256_set1_pd(0.5), _CMP_GE_OQ), one));
    rounded = _mm256_sub_pd(rounded, _mm256_and_pd(_mm256_cmp_pd(frac, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one));
    return _mm256_cvttpd_epi32(rounded);
}

// Full strength, four pixels a step; returns the pixels done.
__attribute__((target("avx2"))) int HueRowAvx2(std::uint8_t* row, int width, const HueTables& h)
{
    const __m128i compact = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        std::uint8_t* p = row + 3 * x;
        const __m128i a = _mm_packs_epi32(HuePixelAvx2(p, h), HuePixelAvx2(p + 3, h));
        const __m128i b = _mm_packs_epi32(HuePixelAvx2(p + 6, h), HuePixelAvx2(p + 9, h));
        const __m128i bytes = _mm_shuffle_epi8(_mm_packus_epi16(a, b), compact);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
        const int last = _mm_extract_epi32(bytes, 2);
        std::memcpy(p + 8, &last, 4);
    }
    return x;
}

#else

int GreyRowAvx2(std::uint8_t*, int, const int*)
{
    return 0;
}

int HueRowAvx2(std::uint8_t*, int, const HueTables&)
{
    return 0;
}

#endif

// --- instruction set choice ------------------------------------------------------

Kernels Detect()
{
#if PIXTUNE_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx2"))
        return Kernels::Avx512Vbmi;
    if (__builtin_cpu_supports("avx2"))
        return Kernels::Avx2;
#endif
    return Kernels::Scalar;
}

Kernels& Chosen()
{
    static Kernels chosen = BestKernels();
    return chosen;
}

bool Has(Kernels k)
{
    return static_cast<int>(Chosen()) >= static_cast<int>(k);
}

// --- the effects -----------------------------------------------------------------

// One table for all three channels, applied over the bytes of each row.
void ApplyTable(const Picture& p, const Table& table)
{
    const std::size_t n = static_cast<std::size_t>(p.width) * 3;
    for (int y = 0; y < p.height; ++y) {
#if PIXTUNE_X86
        if (Has(Kernels::Avx512Vbmi)) {
            LutRowVbmi(p.Row(y), n, table.data());
            continue;
        }
        if (Has(Kernels::Avx2)) {
            LutRowAvx2(p.Row(y), n, table.data());
            continue;
        }
#endif
        LutRowScalar(p.Row(y), n, table.data());
    }
}

// A table per channel (B, G, R), the strength folded into each entry.
void ApplyTables(const Picture& p, const Table changed[3], int strength)
{
    Table mixed[3];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            mixed[c][v] = Mix(v, changed[c][v], strength);
    if (mixed[0] == mixed[1] && mixed[1] == mixed[2]) {
        ApplyTable(p, mixed[0]);
        return;
    }
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.Row(y);
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = mixed[c][row[3 * x + c]];
    }
}

template <typename F>
Table MakeTable(F f)
{
    Table t;
    for (int v = 0; v < 256; ++v)
        t[v] = Clamp(f(v));
    return t;
}

void Brightness(const Picture& p, int offset)
{
    // Any offset beyond a full swing gives what the full swing gives.
    offset = std::clamp(offset, -255, 255);
    ApplyTable(p, MakeTable([&](int v) { return v + offset; }));
}

void Negative(const Picture& p, int strength)
{
    strength = Strength(strength);
    ApplyTable(p, MakeTable([&](int v) { return Mix(v, 255 - v, strength); }));
}

// Input range lo..hi stretched to 0..255; the arithmetic is wide enough for any
// pair of ints, so the result is the exact quotient truncated as in int.
bool Levels(const Picture& p, int lo, int hi)
{
    if (hi <= lo)
        return false;
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo;
    ApplyTable(p, MakeTable([&](int v) {
                   return static_cast<int>(std::clamp<std::int64_t>((v - std::int64_t { lo }) * 255 / span, 0, 255));
               }));
    return true;
}

void Posterise(const Picture& p, int levels)
{
    levels = std::clamp(levels, 2, 64);
    ApplyTable(p, MakeTable([&](int v) { return (v * levels / 256) * 255 / (levels - 1); }));
}

void Histogram(const Picture& p, std::vector<long>& counts, int channel)
{
    counts.assign(256, 0);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.Row(y);
        for (int x = 0; x < p.width; ++x)
            ++counts[row[3 * x + channel]];
    }
}

void AutoLevels(const Picture& p, int strength)
{
    Table lut[3];
    const long total = static_cast<long>(p.width) * p.height;
    std::vector<long> counts;
    for (int c = 0; c < 3; ++c) {
        Histogram(p, counts, c);
        // Ignore the darkest and brightest half percent.
        long cut = total / 200, seen = 0;
        int lo = 0, hi = 255;
        while (lo < 255 && (seen += counts[lo]) <= cut)
            ++lo;
        seen = 0;
        while (hi > 0 && (seen += counts[hi]) <= cut)
            --hi;
        for (int v = 0; v < 256; ++v)
            lut[c][v] = hi > lo ? Clamp((v - lo) * 255 / (hi - lo)) : static_cast<std::uint8_t>(v);
    }
    ApplyTables(p, lut, Strength(strength));
}

void Equalise(const Picture& p, int strength)
{
    Table lut[3];
    const long total = static_cast<long>(p.width) * p.height;
    std::vector<long> counts;
    for (int c = 0; c < 3; ++c) {
        Histogram(p, counts, c);
        long running = 0;
        for (int v = 0; v < 256; ++v) {
            running += counts[v];
            lut[c][v] = Clamp(static_cast<int>(running * 255 / total));
        }
    }
    ApplyTables(p, lut, Strength(strength));
}

// Pixel by pixel: at full strength a vector row loop takes what it can of each
// row (vectorRow(row) returns the pixels it did), the plain loop the rest.
template <typename Changed, typename VectorRow>
void EachRow(const Picture& p, int strength, Changed changed, VectorRow vectorRow)
{
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.Row(y);
        int done = 0;
#if PIXTUNE_X86
        if (strength == 255 && Has(Kernels::Avx2))
            done = vectorRow(row);
#endif
        MixRow(row, done, p.width, strength, changed);
    }
}

// Grey value plus an offset per channel (B, G, R): grey and sepia.
void Toned(const Picture& p, int strength, const int offsets[3])
{
    EachRow(
        p, Strength(strength),
        [&](const std::uint8_t* px, int v[3]) {
            const int g = Grey(px[2], px[1], px[0]);
            for (int c = 0; c < 3; ++c)
                v[c] = g + offsets[c];
        },
        [&](std::uint8_t* row) { return GreyRowAvx2(row, p.width, offsets); });
}

template <const Taps& T>
void Convolve(const Picture& p, int strength)
{
    strength = Strength(strength);
    const std::size_t n = static_cast<std::size_t>(p.width) * 3;
    // The rows above and at y as they were; the row below is still untouched.
    std::vector<std::uint8_t> above(n), here(n);
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* row = p.Row(y);
        std::memcpy(here.data(), row, n);
        const std::uint8_t* up = y > 0 ? above.data() : here.data();
        const std::uint8_t* down = y + 1 < p.height ? p.Row(y + 1) : here.data();
        if (strength != 255) {
            for (std::size_t i = 0; i < n; ++i)
                row[i] = Mix(here[i], KernelAt<T>(up, here.data(), down, i, n), strength);
        } else {
#if PIXTUNE_X86
            if (Has(Kernels::Avx2))
                KernelRowAvx2<T>(up, here.data(), down, row, n);
            else
#endif
                KernelRowScalar<T>(up, here.data(), down, row, 0, n, n);
        }
        above.swap(here);
    }
}

void HueRotate(const Picture& p, int degrees, int strength)
{
    // Whole turns beyond 0..360 change nothing but the rounding: fold them away.
    if (degrees < 0 || degrees > 360) {
        degrees %= 360;
        if (degrees < 0)
            degrees += 360;
    }
    strength = Strength(strength);
    // Rotation about the grey axis in RGB space.
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a), k = (1.0 - c) / 3.0, q = std::sqrt(1.0 / 3.0) * s;
    const double m[3][3] = { { c + k, k - q, k + q }, { k + q, c + k, k - q }, { k - q, k + q, c + k } };
    static thread_local HueTables h;
    for (int src = 0; src < 3; ++src) {
        for (int v = 0; v < 256; ++v) {
            for (int out = 0; out < 3; ++out)
                h.t[src][v][out] = m[2 - out][src] * v;  // out 0 is blue, the matrix's last row
            h.t[src][v][3] = 0;
        }
    }
    EachRow(
        p, strength, [&](const std::uint8_t* px, int v[3]) { HueChange(h, px, v); },
        [&](std::uint8_t* row) { return HueRowAvx2(row, p.width, h); });
}

void Mosaic(const Picture& p, int block)
{
    block = std::clamp(block, 1, 64);
    for (int by = 0; by < p.height; by += block) {
        for (int bx = 0; bx < p.width; bx += block) {
            const int ey = std::min(by + block, p.height), ex = std::min(bx + block, p.width);
            long sum[3] = { 0, 0, 0 };
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p.Row(y)[3 * x + c];
            const long n = static_cast<long>(ey - by) * (ex - bx);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c)
                        p.Row(y)[3 * x + c] = static_cast<std::uint8_t>(sum[c] / n);
        }
    }
}

}  // namespace

Kernels BestKernels()
{
    static const Kernels best = Detect();
    return best;
}

Kernels CurrentKernels()
{
    return Chosen();
}

void UseKernels(Kernels kernels)
{
    Chosen() = static_cast<int>(kernels) <= static_cast<int>(BestKernels()) ? kernels : BestKernels();
}

bool ApplyEffect(const Picture& p, int effect, int p1, int p2)
{
    static constexpr int kGreyOffsets[3] = { 0, 0, 0 };
    static constexpr int kSepiaOffsets[3] = { -20, 20, 40 };  // B, G, R
    switch (effect) {
    case 0: Brightness(p, p1); return true;
    case 1: Convolve<kSharpen>(p, p2); return true;
    case 2: Convolve<kSoften>(p, p2); return true;
    case 3: Negative(p, p2); return true;
    case 4: return Levels(p, p1, p2);
    case 5: AutoLevels(p, p2); return true;
    case 6: Equalise(p, p2); return true;
    case 7: Posterise(p, p1); return true;
    case 8: Convolve<kEmboss>(p, p2); return true;
    case 9: HueRotate(p, p1, p2); return true;
    case 10: Toned(p, p2, kSepiaOffsets); return true;
    case 11: Toned(p, p2, kGreyOffsets); return true;
    case 12: Mosaic(p, p1); return true;
    default: return false;
    }
}

}  // namespace pixtune
