// The rows of a picture stretched onto a 32-bit raster page by picking pixels:
// which picture pixel each page pixel of a row takes is worked out once for
// the whole transfer (the same for every row), and each row is then picked
// and stored. A printer page at 600 dots per inch takes about 13 million
// picked pixels per sheet, so the picking goes sixteen bytes at a time where
// the processor allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class StretchRowPicker {
public:
    // Pixel i of a page row is the 3 bytes (blue, green, red) at offsets[i] of
    // the picture row, made opaque. `rowBytes` is the picture row's length
    // without its padding: nothing beyond it is ever read. `vector` false keeps
    // to the plain loop (tests).
    StretchRowPicker(std::vector<std::ptrdiff_t> offsets, std::ptrdiff_t rowBytes, bool vector = true);

    // False when an offset lies outside the row or the offsets fall somewhere
    // (a mirrored transfer): the picker then picks nothing.
    bool IsUsable() const { return m_usable; }
    std::size_t Size() const { return m_offsets.size(); }
    bool UsesVectors() const { return !m_groups.empty(); }

    // Writes Size() pixels to `out`.
    void Pick(const unsigned char* row, std::uint32_t* out) const;
    // The reference: one pixel at a time, byte by byte.
    void PickByPixel(const unsigned char* row, std::uint32_t* out) const;

private:
    // Four pixels taken from the sixteen bytes at `base` by a byte shuffle;
    // base -1 when their bytes lie further apart (or too near the row's end),
    // and the four are picked one by one.
    struct Group {
        alignas(16) std::uint8_t shuffle[16];
        std::ptrdiff_t base;
    };
    void PickPlain(const unsigned char* row, std::uint32_t* out, std::size_t from, std::size_t to) const;
    void PickGroups(const unsigned char* row, std::uint32_t* out) const;

    std::vector<std::ptrdiff_t> m_offsets;
    std::size_t m_wordPixels { 0 };  // the leading pixels whose 4-byte read stays within the row
    std::vector<Group> m_groups;     // pixels 0 .. 4 x size - 1; the rest one by one
    bool m_usable { false };
};

// Pixel i is the 3 bytes at base + offsets[i], in any order (the rows of a
// turned picture); `words` when each may be read as a 32-bit word (none is the
// last pixel of its row).
void PickScattered(const unsigned char* base, const std::ptrdiff_t* offsets, std::size_t n, bool words,
                   std::uint32_t* out);

// Tests: false keeps the picking to the plain loop; true lets it use vectors
// where the processor has them.
void SetStretchVectorsForTesting(bool enabled);
