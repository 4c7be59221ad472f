// Test helper: writes files in the Windows compression tool's SZDD format (LZSS
// over a 4096-byte window primed with spaces, writing from 4080; flag bytes
// least significant bit first, 1 = literal, 0 = a two-byte back reference of
// 3 to 18 bytes), so the LZ expansion layer can be fed real compressed files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_szdd {

inline std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& data, bool useMatches = true)
{
    std::vector<std::uint8_t> out = { 'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0 };
    std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));

    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t flagAt = out.size();
        out.push_back(0);
        for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
            std::size_t bestLength = 0, bestFrom = 0;
            if (useMatches) {
                std::size_t start = i > 4000 ? i - 4000 : 0;
                for (std::size_t j = start; j < i; ++j) {
                    std::size_t n = 0;
                    while (n < 18 && i + n < data.size() && data[j + n] == data[i + n])
                        ++n;
                    if (n > bestLength) {
                        bestLength = n;
                        bestFrom = j;
                    }
                }
            }
            if (bestLength >= 3) {
                std::uint32_t slot = (4080 + static_cast<std::uint32_t>(bestFrom)) & 0xFFF;
                out.push_back(static_cast<std::uint8_t>(slot & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((slot >> 4) & 0xF0) | (bestLength - 3)));
                i += bestLength;
            } else {
                out[flagAt] |= static_cast<std::uint8_t>(1 << bit);
                out.push_back(data[i]);
                ++i;
            }
        }
    }
    return out;
}

}  // namespace testing_szdd
