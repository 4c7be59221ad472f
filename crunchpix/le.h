// Byte-order helpers for the file formats (little-endian fields) and the bit
// streams (most significant bit first).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace crunchpix {

// LoadBigEndian64 and StoreBigEndian64 swap bytes unconditionally, which gives
// most-significant-first order only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the bit streams assume a little-endian host");

inline std::uint16_t LoadLittleEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a p[3] of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLittleEndian16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreLittleEndian32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Puts the first byte in memory into the top bits, so bytes 80 00 00 00 00 00 00 00 load as 1 <<
// 63. The memcpy allows an unaligned p, but all 8 bytes must be readable.
inline std::uint64_t LoadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t v)
{
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

}  // namespace crunchpix
