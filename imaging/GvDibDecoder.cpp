/*
 * Turns a packed picture block into rows of 0xAARRGGBB values. The constructor reads the header
 * once, works out where palette and pixels lie, and expands run-length data into an index table,
 * because such rows cannot be reached at random. DecodeRow then serves one image row at a time,
 * from that table or from the stored rows. The decoder keeps pointers into the block, so the block
 * must outlive it.
 */
#include "imaging/GvDibDecoder.h"

#include <cstring>

namespace {
// Channel value of `v` under `mask`, scaled to 0..255.
unsigned MaskedChannel(DWORD v, DWORD mask)
{
    // A zero mask has no lowest set bit, so the loop below would never end.
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    // Takes the channel down to its own range and scales it with rounding. With mask 0x7C00 and v
    // = 0x4000, shift is 10, mask becomes 31 and c is 16, giving (16 * 255 + 15) / 31 = 132. The
    // 64-bit type keeps c * 255 from overflowing under wide masks.
    const unsigned long long c = (v >> shift) & mask;
    return static_cast<unsigned>((c * 255 + mask / 2) / mask);
}
}  // namespace

GvDibDecoder::GvDibDecoder(const PackedDib* block)
    : m_block(block)
{
    m_width = block->biWidth;
    m_topDown = block->biHeight < 0;
    // A negative height marks rows stored from the top; the sign is kept in m_topDown and the
    // height made positive.
    m_height = m_topDown ? -block->biHeight : block->biHeight;
    m_bits = block->biBitCount;
    m_compression = block->biCompression;
    m_colours = PackedDibColourCount(block);
    m_palette = PackedDibPalette(block);
    m_bits8 = PackedDibBits(block);
    m_stride = PackedDibStride(m_width, m_bits);
    switch (m_compression) {
    case BI_RGB:
        m_supported = m_bits == 1 || m_bits == 4 || m_bits == 8 || m_bits == 16 || m_bits == 24 || m_bits == 32;
        // 16-bit pixels without explicit masks hold five bits each of red, green and blue, so the
        // mask path can serve them too.
        if (m_bits == 16) {
            m_masks[0] = 0x7C00;
            m_masks[1] = 0x03E0;
            m_masks[2] = 0x001F;
        }
        break;
    case BI_BITFIELDS:
        m_supported = m_bits == 16 || m_bits == 32;
        // The red, green and blue masks directly follow the 40 header bytes.
        std::memcpy(m_masks, reinterpret_cast<const BYTE*>(block) + 40, sizeof m_masks);
        break;
    case BI_RLE8:
    case BI_RLE4:
        // The depth must match the run-length kind, and the expansion counts rows from the bottom,
        // so top-down blocks are refused.
        m_supported = (m_compression == BI_RLE8 ? m_bits == 8 : m_bits == 4) && !m_topDown;
        if (m_supported)
            DecodeRunLength();
        break;
    default:
        break;
    }
}

std::uint32_t GvDibDecoder::PaletteColour(unsigned index) const
{
    if (index >= static_cast<unsigned>(m_colours))
        return 0xFF000000u;
    const RGBQUAD& q = m_palette[index];
    return 0xFF000000u | static_cast<std::uint32_t>(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue;
}

// Windows run-length data: (n >= 1, v) a run of n pixels; (0, n >= 3) n literal
// indexes padded to 16 bits; (0, 0) end of row; (0, 1) end of picture; (0, 2, dx,
// dy) moves right and up. Rows are counted from the bottom, as stored.
void GvDibDecoder::DecodeRunLength()
{
    // -1 marks a pixel not yet reached. Index 0 is a real colour, which is why the table needs a
    // signed type wider than a byte.
    m_indexes.assign(static_cast<std::size_t>(m_width) * m_height, -1);
    const BYTE* p = m_bits8;
    const BYTE* end = p + m_block->biSizeImage;
    const bool four = m_compression == BI_RLE4;
    int x = 0, row = 0;  // row 0 = bottom
    auto put = [&](int index) {
        // Moves can carry x or row past the picture, so each write is checked here. The table is
        // stored top row first: with m_height = 10, stored row 0 goes to table row 9.
        if (x < m_width && row < m_height)
            m_indexes[static_cast<std::size_t>(m_height - 1 - row) * m_width + x] = static_cast<std::int16_t>(index);
        ++x;
    };
    while (end - p >= 2 && row < m_height) {
        const int n = p[0], v = p[1];
        p += 2;
        if (n > 0) {
            // In the 4-bit form the two halves of v alternate, high half first: n = 3 with v =
            // 0xA5 writes 10, 5, 10.
            for (int k = 0; k < n && x < m_width; ++k)
                put(four ? ((k & 1) ? v & 0x0F : v >> 4) : v);
            continue;
        }
        if (v == 0) {
            x = 0;
            ++row;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (end - p < 2)
                break;
            x += p[0];
            row += p[1];
            p += 2;
        } else {
            // Five literal 4-bit indexes take 3 bytes, padded to 4.
            const int bytes = four ? (v + 1) / 2 : v;
            const int padded = (bytes + 1) & ~1;
            if (end - p < bytes)
                break;
            for (int k = 0; k < v; ++k)
                put(four ? ((k & 1) ? p[k / 2] & 0x0F : p[k / 2] >> 4) : p[k]);
            // The last literal group may lack its padding byte, so the step is limited to what is
            // left and p cannot pass end.
            p += end - p < padded ? end - p : padded;
        }
    }
}

void GvDibDecoder::DecodeRow(int y, std::uint32_t* out) const
{
    if (!m_supported) {
        for (int x = 0; x < m_width; ++x)
            out[x] = 0;
        return;
    }
    // The table is filled only for run-length pictures, so a non-empty one selects this path.
    if (!m_indexes.empty()) {
        const std::int16_t* idx = m_indexes.data() + static_cast<std::size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x)
            out[x] = idx[x] < 0 ? 0 : PaletteColour(static_cast<unsigned>(idx[x]));
        return;
    }
    // Bottom-up blocks hold the lowest image row first: with a height of 10, y = 0 reads stored
    // row 9.
    const BYTE* row = m_bits8 + static_cast<std::ptrdiff_t>(m_topDown ? y : m_height - 1 - y) * m_stride;
    switch (m_bits) {
    case 1:
        // The highest bit of each byte is the leftmost pixel.
        for (int x = 0; x < m_width; ++x)
            out[x] = PaletteColour((row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        for (int x = 0; x < m_width; ++x)
            out[x] = PaletteColour((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
        break;
    case 8:
        for (int x = 0; x < m_width; ++x)
            out[x] = PaletteColour(row[x]);
        break;
    case 16:
        for (int x = 0; x < m_width; ++x) {
            const DWORD v = row[2 * x] | row[2 * x + 1] << 8;
            out[x] = 0xFF000000u | MaskedChannel(v, m_masks[0]) << 16 | MaskedChannel(v, m_masks[1]) << 8
                | MaskedChannel(v, m_masks[2]);
        }
        break;
    case 24:
        for (int x = 0; x < m_width; ++x)
            out[x] = 0xFF000000u | static_cast<std::uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
        break;
    case 32:
        if (m_compression == BI_RGB) {
            // The stored values already have the output layout, so the fourth byte passes through
            // as alpha.
            std::memcpy(out, row, static_cast<std::size_t>(m_width) * 4);
        } else {
            for (int x = 0; x < m_width; ++x) {
                DWORD v;
                std::memcpy(&v, row + 4 * x, 4);
                out[x] = 0xFF000000u | MaskedChannel(v, m_masks[0]) << 16 | MaskedChannel(v, m_masks[1]) << 8
                    | MaskedChannel(v, m_masks[2]);
            }
        }
        break;
    default:
        for (int x = 0; x < m_width; ++x)
            out[x] = 0;
    }
}
