// Composition loops. The vector loops work on the canvas's bytes as they lie
// (blue, green, red, blue, ...): the layer's colour and its weights are packed
// into the same three-byte order first, so one byte-wise blend serves 24- and
// 32-bit layers, masks and constant weights alike, and the canvas is read and
// written exactly where it changes, never past the run (no stray reads at the
// end of the picture's last row).
#include "imaging/GvComposeRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define GV_COMPOSE_X86 1
#include <immintrin.h>
#endif

namespace {

inline std::uint64_t Load64(const BYTE* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t Load32(const BYTE* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// ---- reference ---------------------------------------------------------------

// One canvas pixel mixed with a source pixel at weight a: blue and red share
// one multiply, and the division by 255 is done in both halves at once (the
// form (x + 1 + (x >> 8)) >> 8 is exact for 0..65025 and never carries over).
inline void Put(BYTE* d, const BYTE* s, unsigned a)
{
    if (a == 255) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        return;
    }
    const unsigned na = 255 - a;
    std::uint32_t rb = (s[0] | std::uint32_t(s[2]) << 16) * a + (d[0] | std::uint32_t(d[2]) << 16) * na;
    std::uint32_t g = s[1] * a + d[1] * na;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00010001u) >> 8) & 0x00FF00FFu;
    g = (g + (g >> 8) + 1) >> 8;
    d[0] = static_cast<BYTE>(rb);
    d[1] = static_cast<BYTE>(g);
    d[2] = static_cast<BYTE>(rb >> 16);
}

// True when all eight 32-bit pixels at s are transparent.
inline bool Transparent8(const BYTE* s)
{
    return ((Load64(s) | Load64(s + 8) | Load64(s + 16) | Load64(s + 24)) & 0xFF000000FF000000ull) == 0;
}

// True when all eight are opaque.
inline bool Opaque8(const BYTE* s)
{
    return (s[3] & s[7] & s[11] & s[15] & s[19] & s[23] & s[27] & s[31]) == 0xFF;
}

// ---- plain loops ---------------------------------------------------------------

void Copy32Scalar(BYTE* d, const BYTE* s, int n)
{
    for (int i = 0; i < n; ++i, d += 3, s += 4)
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
}

void Blend32Scalar(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    for (int i = 0; i < n; ++i, d += 3, s += 4) {
        const unsigned a = std::min<unsigned>(s[3], mask ? mask[i] : static_cast<unsigned>(cap));
        if (a == 0)
            continue;
        d[0] = GvMix(d[0], s[0], a);
        d[1] = GvMix(d[1], s[1], a);
        d[2] = GvMix(d[2], s[2], a);
    }
}

void Blend24Scalar(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    for (int i = 0; i < n; ++i, d += 3, s += 3) {
        const unsigned a = mask ? mask[i] : static_cast<unsigned>(cap);
        if (a == 0)
            continue;
        d[0] = GvMix(d[0], s[0], a);
        d[1] = GvMix(d[1], s[1], a);
        d[2] = GvMix(d[2], s[2], a);
    }
}

constexpr GvComposeKernels kScalar { Copy32Scalar, Blend32Scalar, Blend24Scalar };

#ifdef GV_COMPOSE_X86

// ---- SSE2: four pixels (twelve canvas bytes) at a time ----------------------------

// Sixteen bytes d, s, a to (d x (255 - a) + s x a) / 255 in 16-bit lanes.
inline __m128i BlendBytes(__m128i d, __m128i s, __m128i a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i div = _mm_set1_epi16(static_cast<short>(0x8081));
    auto half = [&](__m128i dh, __m128i sh, __m128i ah) {
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(dh, _mm_sub_epi16(full, ah)), _mm_mullo_epi16(sh, ah));
        return _mm_srli_epi16(_mm_mulhi_epu16(x, div), 7);
    };
    const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(a, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(a, zero));
    return _mm_packus_epi16(lo, hi);
}

// Four 32-bit pixels to their twelve colour bytes (bytes 12-15 zero).
inline __m128i Pack12(__m128i v)
{
    const __m128i t = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi64x(0xFFFFFF)),
                                   _mm_and_si128(_mm_srli_epi64(v, 8), _mm_set1_epi64x(0xFFFFFF000000ll)));
    return _mm_or_si128(_mm_move_epi64(t), _mm_slli_si128(_mm_srli_si128(t, 8), 6));
}

inline __m128i Load12(const BYTE* p)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_cvtsi32_si128(static_cast<int>(Load32(p + 8))));
}

inline void Store12(BYTE* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    const std::uint32_t last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    std::memcpy(p + 8, &last, 4);
}

// Four weights (one per 32-bit lane, 0..255) spread over their pixels' three bytes.
inline __m128i Weights12(__m128i a)
{
    return Pack12(_mm_or_si128(a, _mm_or_si128(_mm_slli_epi32(a, 8), _mm_slli_epi32(a, 16))));
}

// Four mask bytes, one per 32-bit lane.
inline __m128i MaskLanes(const BYTE* m)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Load32(m))), zero), zero);
}

void Copy32Sse2(BYTE* d, const BYTE* s, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store12(d + 3 * i, Pack12(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i))));
    Copy32Scalar(d + 3 * i, s + 4 * i, n - i);
}

void Blend32Sse2(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    const __m128i capLanes = _mm_set1_epi32(cap);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        // Weights are at most 255, so 16-bit minimums serve for 32-bit lanes.
        const __m128i a = _mm_min_epi16(_mm_srli_epi32(v, 24), mask ? MaskLanes(mask + i) : capLanes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF)
            continue;
        BYTE* p = d + 3 * i;
        Store12(p, BlendBytes(Load12(p), Pack12(v), Weights12(a)));
    }
    Blend32Scalar(d + 3 * i, s + 4 * i, mask ? mask + i : nullptr, cap, n - i);
}

void Blend24Sse2(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    int i = 0;
    if (!mask) {
        // One weight for every byte.
        const __m128i a = _mm_set1_epi8(static_cast<char>(cap));
        const int bytes = 3 * n;
        int b = 0;
        for (; b + 16 <= bytes; b += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(d + b);
            _mm_storeu_si128(p, BlendBytes(_mm_loadu_si128(p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b)), a));
        }
        for (; b < bytes; ++b)
            d[b] = GvMix(d[b], s[b], static_cast<unsigned>(cap));
        return;
    }
    for (; i + 4 <= n; i += 4) {
        if (Load32(mask + i) == 0)
            continue;
        BYTE* p = d + 3 * i;
        Store12(p, BlendBytes(Load12(p), Load12(s + 3 * i), Weights12(MaskLanes(mask + i))));
    }
    Blend24Scalar(d + 3 * i, s + 3 * i, mask + i, cap, n - i);
}

constexpr GvComposeKernels kSse2 { Copy32Sse2, Blend32Sse2, Blend24Sse2 };

// ---- AVX2: eight pixels (24 canvas bytes) at a time --------------------------------

#define GV_AVX2 __attribute__((target("avx2")))

GV_AVX2 inline __m256i BlendBytes256(__m256i d, __m256i s, __m256i a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i div = _mm256_set1_epi16(static_cast<short>(0x8081));
    const __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
    const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    const __m256i al = _mm256_unpacklo_epi8(a, zero), ah = _mm256_unpackhi_epi8(a, zero);
    const __m256i xl = _mm256_add_epi16(_mm256_mullo_epi16(dl, _mm256_sub_epi16(full, al)), _mm256_mullo_epi16(sl, al));
    const __m256i xh = _mm256_add_epi16(_mm256_mullo_epi16(dh, _mm256_sub_epi16(full, ah)), _mm256_mullo_epi16(sh, ah));
    return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(xl, div), 7),
                               _mm256_srli_epi16(_mm256_mulhi_epu16(xh, div), 7));
}

// Eight 32-bit lanes to 24 bytes in order (bytes 24-31 zero), picking bytes
// by `pick` within each half and closing the gap between the halves.
GV_AVX2 inline __m256i Pack24(__m256i v, __m256i pick)
{
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, pick), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

GV_AVX2 inline __m256i ColourPick()
{
    return _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
}

// The low byte of each lane, three times.
GV_AVX2 inline __m256i WeightPick()
{
    return _mm256_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1,
                            0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
}

GV_AVX2 inline __m256i Load24(const BYTE* p)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16)), 1);
}

GV_AVX2 inline void Store24(BYTE* p, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(v, 1));
}

GV_AVX2 void Copy32Avx2(BYTE* d, const BYTE* s, int n)
{
    const __m256i pick = ColourPick();
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store24(d + 3 * i, Pack24(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i)), pick));
    Copy32Scalar(d + 3 * i, s + 4 * i, n - i);
}

GV_AVX2 void Blend32Avx2(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    const __m256i colours = ColourPick(), weights = WeightPick();
    const __m256i capLanes = _mm256_set1_epi32(cap);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i limit = mask ? _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)))
                                   : capLanes;
        const __m256i a = _mm256_min_epu32(_mm256_srli_epi32(v, 24), limit);
        if (_mm256_testz_si256(a, a))
            continue;
        BYTE* p = d + 3 * i;
        Store24(p, BlendBytes256(Load24(p), Pack24(v, colours), Pack24(a, weights)));
    }
    Blend32Scalar(d + 3 * i, s + 4 * i, mask ? mask + i : nullptr, cap, n - i);
}

GV_AVX2 void Blend24Avx2(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n)
{
    if (!mask) {
        const __m256i a = _mm256_set1_epi8(static_cast<char>(cap));
        const int bytes = 3 * n;
        int b = 0;
        for (; b + 32 <= bytes; b += 32) {
            __m256i* p = reinterpret_cast<__m256i*>(d + b);
            _mm256_storeu_si256(p, BlendBytes256(_mm256_loadu_si256(p),
                                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + b)), a));
        }
        for (; b < bytes; ++b)
            d[b] = GvMix(d[b], s[b], static_cast<unsigned>(cap));
        return;
    }
    // Eight mask bytes in both halves, each spread over its pixel's three bytes.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,
                                            5, 5, 6, 6, 6, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_setzero_si128())) == 0xFFFF)
            continue;
        BYTE* p = d + 3 * i;
        const __m256i a = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(m), spread);
        Store24(p, BlendBytes256(Load24(p), Load24(s + 3 * i), a));
    }
    Blend24Scalar(d + 3 * i, s + 3 * i, mask + i, cap, n - i);
}

constexpr GvComposeKernels kAvx2 { Copy32Avx2, Blend32Avx2, Blend24Avx2 };

bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#endif  // GV_COMPOSE_X86

GvComposePath BestPath()
{
#ifdef GV_COMPOSE_X86
    return HasAvx2() ? GvComposePath::Avx2 : GvComposePath::Sse2;
#else
    return GvComposePath::Scalar;
#endif
}

GvComposePath g_path = BestPath();

}  // namespace

bool GvSetComposePath(GvComposePath path)
{
    switch (path) {
    case GvComposePath::Auto: g_path = BestPath(); return true;
    case GvComposePath::Reference:
    case GvComposePath::Scalar: g_path = path; return true;
#ifdef GV_COMPOSE_X86
    case GvComposePath::Sse2: g_path = path; return true;
    case GvComposePath::Avx2:
        if (!HasAvx2())
            return false;
        g_path = path;
        return true;
#else
    default: return false;
#endif
    }
    return false;
}

GvComposePath GvGetComposePath()
{
    return g_path;
}

const GvComposeKernels& GvActiveComposeKernels()
{
    switch (g_path) {
#ifdef GV_COMPOSE_X86
    case GvComposePath::Sse2: return kSse2;
    case GvComposePath::Avx2: return kAvx2;
#endif
    default: return kScalar;
    }
}

// Cards are mostly made of layers that are transparent almost everywhere
// (drawing, decoration, texts), so the pixels go eight at a time: transparent
// groups are skipped, opaque ones copied, and only mixed groups are blended
// pixel by pixel.
void GvComposeRowReference(BYTE* d, const BYTE* s, int sourceBytes, const BYTE* maskRow, int limit, int n)
{
    if (n <= 0)
        return;
    if (sourceBytes == 3) {
        if (!maskRow) {
            if (limit <= 0)
                return;
            if (limit >= 255) {
                std::memcpy(d, s, static_cast<std::size_t>(n) * 3);
                return;
            }
            for (int i = 0; i < 3 * n; ++i)
                d[i] = GvMix(d[i], s[i], static_cast<unsigned>(limit));
            return;
        }
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t m = Load64(maskRow + i);
            if (m == 0)
                continue;
            if (m == ~std::uint64_t(0)) {
                std::memcpy(d + 3 * i, s + 3 * i, 24);
                continue;
            }
            for (int k = i; k < i + 8; ++k)
                if (const unsigned a = maskRow[k])
                    Put(d + 3 * k, s + 3 * k, a);
        }
        for (; i < n; ++i)
            if (const unsigned a = maskRow[i])
                Put(d + 3 * i, s + 3 * i, a);
        return;
    }
    if (!maskRow && limit <= 0)
        return;
    const unsigned cap = maskRow ? 255u : static_cast<unsigned>(limit);
    auto one = [&](int k) {
        unsigned a = s[4 * k + 3];
        const unsigned v = maskRow ? maskRow[k] : cap;
        if (v < a)
            a = v;
        if (a)
            Put(d + 3 * k, s + 4 * k, a);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const BYTE* group = s + 4 * i;
        if (Transparent8(group))
            continue;
        if (!maskRow && cap == 255 && Opaque8(group)) {
            for (int k = i; k < i + 8; ++k)
                d[3 * k] = s[4 * k], d[3 * k + 1] = s[4 * k + 1], d[3 * k + 2] = s[4 * k + 2];
            continue;
        }
        for (int k = i; k < i + 8; ++k)
            one(k);
    }
    for (; i < n; ++i)
        one(i);
}
