// "BMPR": every row on its own as runs of equal pixels and stretches of literal
// pixels behind a signed control byte.
#include <cstring>
#include <vector>

#include "crunchpix/codec.h"
#include "crunchpix/le.h"

namespace crunchpix {
namespace {

constexpr int kMaxPacketPixels = 128;

bool SamePixel(const std::uint8_t* p, const std::uint8_t* q)
{
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
}

// Packs one row into out (room for 2 * stride bytes) and returns the length.
// A literal ends at the first later pixel equal to its own first pixel, not at
// the start of the next run: the files of this format have always been made so.
std::size_t PackRow(const std::uint8_t* row, std::int32_t width, std::uint8_t* out)
{
    std::size_t length = 0;
    std::int32_t i = 0;
    while (i < width) {
        const std::uint8_t* first = row + 3 * i;
        if (i == width - 1) {
            out[length++] = 0xFF;
            std::memcpy(out + length, first, 3);
            length += 3;
            ++i;
        } else if (SamePixel(first + 3, first)) {
            std::int32_t k = i + 1;
            while (k < width && k - i < kMaxPacketPixels && SamePixel(row + 3 * k, first))
                ++k;
            out[length++] = static_cast<std::uint8_t>(k - i - 1);
            std::memcpy(out + length, first, 3);
            length += 3;
            i = k;
        } else {
            std::int32_t k = i + 1;
            while (k < width && k - i < kMaxPacketPixels && !SamePixel(row + 3 * k, first))
                ++k;
            out[length++] = static_cast<std::uint8_t>(-(k - i));
            const std::size_t bytes = 3 * static_cast<std::size_t>(k - i);
            std::memcpy(out + length, first, bytes);
            length += bytes;
            i = k;
        }
    }
    return length;
}

// Unpacks one row's packets, which must cover exactly width pixels.
bool UnpackRow(const std::uint8_t* in, std::size_t length, std::int32_t width, std::uint8_t* row)
{
    std::size_t q = 0;
    std::size_t x = 0;
    const std::size_t w = static_cast<std::size_t>(width);
    while (q < length) {
        const int c = static_cast<std::int8_t>(in[q++]);
        if (c >= 0) {
            const std::size_t n = static_cast<std::size_t>(c) + 1;
            if (length - q < 3 || w - x < n)
                return false;
            std::uint8_t* out = row + 3 * x;
            for (std::size_t k = 0; k < n; ++k, out += 3)
                std::memcpy(out, in + q, 3);
            q += 3;
            x += n;
        } else {
            const std::size_t n = static_cast<std::size_t>(-c);
            if (length - q < 3 * n || w - x < n)
                return false;
            std::memcpy(row + 3 * x, in + q, 3 * n);
            q += 3 * n;
            x += n;
        }
    }
    return x == w;
}

}  // namespace

bool WriteBmpr(std::FILE* f, const Picture& picture)
{
    std::uint8_t start[12];
    std::memcpy(start, "BMPR", 4);
    StoreLittleEndian32(start + 4, static_cast<std::uint32_t>(picture.width));
    StoreLittleEndian32(start + 8, static_cast<std::uint32_t>(picture.height));
    if (std::fwrite(start, 1, sizeof start, f) != sizeof start)
        return false;

    std::vector<std::uint8_t> buffer(2 * Stride(picture.width) + 4);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::size_t length = PackRow(picture.pixels + y * picture.stride, picture.width, buffer.data());
        std::uint8_t field[4];
        StoreLittleEndian32(field, static_cast<std::uint32_t>(length));
        if (std::fwrite(field, 1, 4, f) != 4)
            return false;
        // A row of width 0 has no packets; writing nothing is no failure.
        if (length > 0 && std::fwrite(buffer.data(), 1, length, f) != length)
            return false;
    }
    return true;
}

bool ReadBmpr(std::FILE* f, const Target& target)
{
    const std::size_t capacity = 2 * Stride(target.width);
    std::vector<std::uint8_t> buffer(capacity);
    const bool wide = target.pixelBytes == 4;
    std::vector<std::uint8_t> narrow(wide ? Stride(target.width) : 0);
    for (std::int32_t y = 0; y < target.height; ++y) {
        std::uint8_t field[4];
        if (std::fread(field, 1, 4, f) != 4)
            return false;
        const std::int32_t length = static_cast<std::int32_t>(LoadLittleEndian32(field));
        if (length < 0 || static_cast<std::size_t>(length) > capacity)
            return false;
        if (length > 0 && std::fread(buffer.data(), 1, static_cast<std::size_t>(length), f) !=
                              static_cast<std::size_t>(length))
            return false;
        std::uint8_t* row = target.pixels + y * target.stride;
        if (!UnpackRow(buffer.data(), static_cast<std::size_t>(length), target.width, wide ? narrow.data() : row))
            return false;
        if (wide)
            WidenRow(narrow.data(), target.width, row);
    }
    return true;
}

}  // namespace crunchpix
