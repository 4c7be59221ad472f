// The thirteen colour effects behind the library's one export, on the rows of a
// 24-bit picture (B, G, R; each row padded to 4 bytes, the padding never touched).
// Every effect clamps its own values where it starts, so any pair of ints gives a
// picture of the same size; the tests reach the row loops of each instruction set
// through this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixtune {

struct Picture {
    std::uint8_t* bits;
    int width;
    int height;
    std::size_t stride;
    std::uint8_t* Row(int y) const { return bits + stride * static_cast<std::size_t>(y); }
};

// Instruction sets the row loops may use, in rising order. The library takes the
// best the processor offers; tests pin each one in turn.
enum class Kernels { Scalar, Avx2, Avx512Vbmi };
Kernels BestKernels();
Kernels CurrentKernels();
void UseKernels(Kernels kernels);  // limited to BestKernels()

// Applies effect 0..12 with its two values in place. False for an index out of
// range and for levels whose input range is empty, which leave the picture as it was.
bool ApplyEffect(const Picture& picture, int effect, int p1, int p2);

}  // namespace pixtune
