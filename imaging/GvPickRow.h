// Nearest-neighbour picks of 3-byte pixels along a row. Every pixel but the
// last moves as one 4-byte word whose fourth byte the next pixel overwrites,
// as long as the word's read stays inside the source row; the rest go byte by
// byte. Half the loads and stores of a 3-byte copy, and the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Output pixel k is the 3 bytes at in + at[k] x Step. `rowBytes` is the
// source row's length without its padding: nothing beyond it is read.
template <std::ptrdiff_t Step, class Index>
inline void GvPickRow24(unsigned char* out, const unsigned char* in, const Index* at, std::size_t n,
                        std::ptrdiff_t rowBytes)
{
    std::size_t k = 0;
    for (; k + 1 < n; ++k) {
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(at[k]) * Step;
        if (from + 4 > rowBytes)
            break;
        std::uint32_t word;
        std::memcpy(&word, in + from, 4);
        std::memcpy(out + 3 * k, &word, 4);
    }
    for (; k < n; ++k) {
        const unsigned char* p = in + static_cast<std::ptrdiff_t>(at[k]) * Step;
        out[3 * k] = p[0];
        out[3 * k + 1] = p[1];
        out[3 * k + 2] = p[2];
    }
}
