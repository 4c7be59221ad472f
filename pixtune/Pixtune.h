// The colour-effect library: one export that changes a 24-bit packed bitmap in
// place, keyed by an effect index 0..12 and two values.
//
//  0 brightness      p1 = offset -255..255
//  1 sharpen         p2 = strength 0..255
//  2 soften          p2 = strength 0..255
//  3 negative        p2 = strength 0..255
//  4 levels          input range p1..p2 stretched to 0..255 (p1 >= p2 is refused)
//  5 auto levels     p2 = strength
//  6 equalise        p2 = strength
//  7 posterise       p1 = levels per channel 2..64
//  8 emboss          p2 = strength
//  9 hue rotation    p1 = degrees 0..360, p2 = strength
// 10 sepia           p2 = strength
// 11 grey            p2 = strength
// 12 mosaic          p1 = block size 1..64
//
// Strength 255 is the full effect; 0 leaves the picture as it was.
//
// Any other int is taken too and the picture keeps its size: strengths, offsets,
// level counts and block sizes are held to the ranges above, hue angles outside
// 0..360 count modulo 360, and levels accept any range with p1 < p2.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Returns nonzero when the picture was changed; zero for an index out of range
// or a picture that is not an uncompressed 24-bit bitmap with a 40-byte header,
// and for levels refused; the picture is then left as it was.
__attribute__((visibility("default"))) int Pixtune(void* packedDib, int effect, int p1, int p2);

#ifdef __cplusplus
}
#endif
