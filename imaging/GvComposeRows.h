// The pixel loops of the canvas composition: a 24-bit canvas row receives a
// 24- or 32-bit layer row, weighted per pixel by the layer's alpha, a mask row
// or a constant, each channel becoming (canvas x (255 - a) + layer x a) / 255,
// truncated. Three sets of loops give the same bytes: plain C++, SSE2 and AVX2
// (the last chosen at run time where the processor has it); the row loop the
// canvas used before it composed by coverage runs stays as the reference the
// tests hold the others to.
#pragma once

#include "platform/core/wintypes.h"

enum class GvComposePath {
    Auto,       // the fastest the processor runs
    Reference,  // the row loop without coverage runs
    Scalar,     // coverage runs, plain C++ loops
    Sse2,
    Avx2,
};

// Chooses the loops for every canvas from now on; false (nothing changes) when
// the processor or the build cannot run them. Tests use it to compare paths.
bool GvSetComposePath(GvComposePath path);
// The path in use, never Auto.
GvComposePath GvGetComposePath();

struct GvComposeKernels {
    // n opaque 32-bit pixels onto 24-bit ones (alpha dropped).
    void (*copy32)(BYTE* d, const BYTE* s, int n);
    // n 32-bit pixels at weight min(alpha, mask[i]), or min(alpha, cap) without a mask.
    void (*blend32)(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n);
    // n 24-bit pixels at weight mask[i], or cap without a mask.
    void (*blend24)(BYTE* d, const BYTE* s, const BYTE* mask, int cap, int n);
};

// (d x (255 - a) + s x a) / 255, truncated; the multiply-shift is exact for
// every value the sum can take (0..65025).
inline BYTE GvMix(unsigned d, unsigned s, unsigned a)
{
    return static_cast<BYTE>(((d * (255 - a) + s * a) * 0x8081u) >> 23);
}

// The loops of the path in use (plain ones under Reference).
const GvComposeKernels& GvActiveComposeKernels();

// The reference: one run of canvas pixels from a 24- or 32-bit source row
// (sourceBytes 3 or 4), weighted by a mask row when given, else by `limit`.
void GvComposeRowReference(BYTE* d, const BYTE* s, int sourceBytes, const BYTE* maskRow, int limit, int n);
