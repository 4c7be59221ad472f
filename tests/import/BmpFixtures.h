// Picture files and blocks for the import tests, made in memory: BMP files of
// every depth the readers know, with a pattern of pure colours that survives
// any of them exactly, and the same pictures as bare packed blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/wintypes.h"

namespace import_test {

// The pattern: colour index (x + 2y) mod n of this table, every channel 0 or 255.
constexpr std::uint32_t kColours[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF };

inline int PatternIndex(int x, int y, int colours) { return (x + 2 * y) % colours; }
inline std::uint32_t PatternColour(int x, int y, int colours) { return kColours[PatternIndex(x, y, colours)]; }

struct BmpSpec {
    int bits { 24 };
    int width { 5 };
    int height { 3 };
    DWORD compression { BI_RGB };  // BI_RGB, BI_BITFIELDS (16, 32), BI_RLE8 or BI_RLE4
    bool topDown { false };
    int colours { 8 };             // pattern colours (at most 2 for 1 bit)
    int paletteEntries { 0 };      // colours used; 0 for the whole palette of the depth
};

inline int PaletteSize(const BmpSpec& s)
{
    return s.bits > 8 ? 0 : s.paletteEntries > 0 ? s.paletteEntries : 1 << s.bits;
}

inline void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}
inline void Append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}

// The packed block (header, masks or palette, pixels) of the pattern.
inline std::vector<std::uint8_t> EncodeBlock(const BmpSpec& s)
{
    std::vector<std::uint8_t> out(40, 0);
    const int paletteSize = PaletteSize(s);
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<std::uint32_t>(s.width));
    Put32(out, 8, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height));
    Put16(out, 12, 1);
    Put16(out, 14, static_cast<std::uint32_t>(s.bits));
    Put32(out, 16, s.compression);
    Put32(out, 32, static_cast<std::uint32_t>(s.paletteEntries));
    if (s.compression == BI_BITFIELDS) {
        if (s.bits == 16) {
            Append32(out, 0xF800), Append32(out, 0x07E0), Append32(out, 0x001F);
        } else {
            Append32(out, 0x00FF0000), Append32(out, 0x0000FF00), Append32(out, 0x000000FF);
        }
    }
    for (int i = 0; i < paletteSize; ++i)
        Append32(out, i < 8 ? kColours[i] : 0);
    const std::size_t pixelStart = out.size();
    if (s.compression == BI_RLE8 || s.compression == BI_RLE4) {
        // Each row as literal-free encoded runs of one pixel, then end of row.
        for (int row = 0; row < s.height; ++row) {
            const int y = s.height - 1 - row;  // bottom-up
            for (int x = 0; x < s.width; ++x) {
                const int index = PatternIndex(x, y, s.colours);
                out.push_back(1);
                out.push_back(static_cast<std::uint8_t>(s.compression == BI_RLE4 ? index << 4 : index));
            }
            out.push_back(0);
            out.push_back(row + 1 == s.height ? 1 : 0);
        }
    } else {
        const int stride = ((s.width * s.bits + 31) / 32) * 4;
        out.resize(pixelStart + static_cast<std::size_t>(stride) * s.height, 0);
        for (int y = 0; y < s.height; ++y) {
            const int memoryRow = s.topDown ? y : s.height - 1 - y;
            std::uint8_t* row = out.data() + pixelStart + static_cast<std::size_t>(memoryRow) * stride;
            for (int x = 0; x < s.width; ++x) {
                const int index = PatternIndex(x, y, s.colours);
                const std::uint32_t c = kColours[index];
                const std::uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
                switch (s.bits) {
                case 1: row[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<std::uint8_t>(index << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<std::uint8_t>(index); break;
                case 16: {
                    const std::uint32_t v = s.compression == BI_BITFIELDS
                        ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                        : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
                    row[2 * x] = v & 0xFF;
                    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                }
                case 24: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
                case 32: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0xFF; break;
                }
            }
        }
    }
    Put32(out, 20, static_cast<std::uint32_t>(out.size() - pixelStart));
    return out;
}

// The file: a 14-byte file header in front of the block.
inline std::vector<std::uint8_t> EncodeBmp(const BmpSpec& s)
{
    const std::vector<std::uint8_t> block = EncodeBlock(s);
    const int paletteSize = PaletteSize(s);
    const std::size_t offset = 14 + 40 + (s.compression == BI_BITFIELDS ? 12 : 0) + 4 * paletteSize;
    std::vector<std::uint8_t> out(14 + block.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, static_cast<std::uint32_t>(offset));
    for (std::size_t i = 0; i < block.size(); ++i)
        out[14 + i] = block[i];
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// Pixel (x, y), y from the top, of a 24-bit bottom-up block, as 0xRRGGBB.
inline std::uint32_t Pixel24(const BITMAPINFOHEADER* dib, int x, int y)
{
    const int stride = (dib->biWidth * 3 + 3) & ~3;
    const auto* p = reinterpret_cast<const std::uint8_t*>(dib) + 40
        + static_cast<std::size_t>(dib->biHeight - 1 - y) * stride + 3 * x;
    return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

}  // namespace import_test
