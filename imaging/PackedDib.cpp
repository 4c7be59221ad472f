// Layout rules and header checks of the picture block. All size arithmetic is
// done in 64 bits so that no header can make a size wrap.
#include "imaging/PackedDib.h"

#include <climits>
#include <cstring>

#include "imaging/GvLibBase.h"

namespace {
bool KnownDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, so 32 bytes with 2 of padding.
long long StrideOf(long long width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Everything except the block length; `dataBytes` receives the bytes of pixel
// data the header implies (the run-length length for RLE blocks).
PackedDibCheck CheckHeader(const BITMAPINFOHEADER* h, unsigned long long& pixelOffset, unsigned long long& dataBytes)
{
    // The first failed check decides the result. The order matters: sides and depth are known to
    // be in range before they are shifted or multiplied below. The two outputs are complete only
    // when the result is Ok.
    if (h->biSize != 40)
        return PackedDibCheck::HeaderSize;
    if (h->biWidth < 1 || h->biWidth > kPackedDibMaxSide)
        return PackedDibCheck::Width;
    // Both signs are compared without negating, because the negative of the smallest int doesn't
    // fit in an int.
    if (h->biHeight == 0 || h->biHeight > kPackedDibMaxSide || h->biHeight < -kPackedDibMaxSide)
        return PackedDibCheck::Height;
    if (h->biPlanes != 1)
        return PackedDibCheck::Planes;
    const int bits = h->biBitCount;
    if (!KnownDepth(bits))
        return PackedDibCheck::BitCount;
    const bool topDown = h->biHeight < 0;
    switch (h->biCompression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        if (bits != 8 || topDown)
            return PackedDibCheck::Compression;
        break;
    case BI_RLE4:
        if (bits != 4 || topDown)
            return PackedDibCheck::Compression;
        break;
    case BI_BITFIELDS:
        if (bits != 16 && bits != 32)
            return PackedDibCheck::Compression;
        break;
    default:
        return PackedDibCheck::Compression;
    }
    // The shift is only made for depths up to 8, giving limits of 2, 16 and 256. Deeper pictures
    // may carry up to 256 entries, the same number at which PackedDibColourCount stops.
    if (bits <= 8 ? h->biClrUsed > (1u << bits) : h->biClrUsed > 256)
        return PackedDibCheck::ColourCount;
    const long long rows = topDown ? -static_cast<long long>(h->biHeight) : h->biHeight;
    const long long stride = StrideOf(h->biWidth, bits);
    pixelOffset = PackedDibPixelOffset(h);
    const bool runLength = h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4;
    if (runLength) {
        // The length of run-length data can't be worked out from width and height, so a missing
        // one is an error.
        if (h->biSizeImage == 0)
            return PackedDibCheck::Truncated;
        dataBytes = h->biSizeImage;
    } else {
        dataBytes = static_cast<unsigned long long>(stride * rows);
    }
    // The largest sides at 32 bits give 131068 x 32767 = 4294705156 bytes, which the 64-bit sum
    // holds and this limit refuses.
    if (pixelOffset + dataBytes > static_cast<unsigned long long>(INT_MAX))
        return PackedDibCheck::SizeOverflow;
    return PackedDibCheck::Ok;
}
}  // namespace

// Also called on headers that haven't been checked yet, so a huge count is cut to 256 before it
// becomes a byte size. With no count given, 8 bits yield 256 and 24 bits yield 0.
int PackedDibColourCount(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    if (header->biClrUsed)
        return header->biClrUsed > 256 ? 256 : static_cast<int>(header->biClrUsed);
    const int bits = header->biBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? 1 << bits : 0;
}

// A width of 0 gives 0; negative arguments give -1, as an overflow does.
int PackedDibStride(int width, int bitsPerPixel)
{
    if (width < 0 || bitsPerPixel < 0)
        return -1;
    const long long stride = StrideOf(width, bitsPerPixel);
    return stride > INT_MAX ? -1 : static_cast<int>(stride);
}

// An 8-bit picture with a full palette starts its pixels at 40 + 1024 = 1064, a 16-bit one with
// masks and no palette at 52. The header must not be null.
std::size_t PackedDibPixelOffset(const BITMAPINFOHEADER* header)
{
    std::size_t offset = 40 + 4 * static_cast<std::size_t>(PackedDibColourCount(header));
    if (header->biCompression == BI_BITFIELDS)
        offset += 12;  // the three channel masks come before the palette
    return offset;
}

// The pointer comes back even when the colour count is 0 and then points at the pixels, so check
// PackedDibColourCount before using it.
RGBQUAD* PackedDibPalette(PackedDib* dib)
{
    auto* base = reinterpret_cast<BYTE*>(dib);
    return reinterpret_cast<RGBQUAD*>(base + 40 + (dib->biCompression == BI_BITFIELDS ? 12 : 0));
}

// The const is cast away only to share the address calculation; nothing is written.
const RGBQUAD* PackedDibPalette(const PackedDib* dib)
{
    return PackedDibPalette(const_cast<PackedDib*>(dib));
}

BYTE* PackedDibBits(PackedDib* dib)
{
    return reinterpret_cast<BYTE*>(dib) + PackedDibPixelOffset(dib);
}

const BYTE* PackedDibBits(const PackedDib* dib)
{
    return PackedDibBits(const_cast<PackedDib*>(dib));
}

// Trusts the header's fields, not a real block length. A 10 x 10 picture of 8 bits with a full
// palette gives 1064 + 12 x 10 = 1184.
std::size_t PackedDibByteSize(const PackedDib* dib)
{
    if (!dib)
        return 0;
    unsigned long long offset = 0, data = 0;
    if (CheckHeader(dib, offset, data) != PackedDibCheck::Ok)
        return 0;
    return static_cast<std::size_t>(offset + data);
}

PackedDibCheck ValidatePackedDibHeader(const BITMAPINFOHEADER* header)
{
    if (!header)
        return PackedDibCheck::TooSmall;
    unsigned long long offset = 0, data = 0;
    return CheckHeader(header, offset, data);
}

PackedDibCheck ValidatePackedDib(const void* block, std::size_t blockBytes)
{
    if (!block || blockBytes < sizeof(BITMAPINFOHEADER))
        return PackedDibCheck::TooSmall;
    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof header);  // the block need not be aligned
    unsigned long long offset = 0, data = 0;
    PackedDibCheck check = CheckHeader(&header, offset, data);
    if (check != PackedDibCheck::Ok)
        return check;
    // Only too few bytes are an error; extra bytes after the pixels are accepted.
    if (offset + data > blockBytes)
        return PackedDibCheck::Truncated;
    return PackedDibCheck::Ok;
}

// The names are string literals, so callers must not free them. A value outside the enumeration
// gives "?".
const char* PackedDibCheckName(PackedDibCheck check)
{
    switch (check) {
    case PackedDibCheck::Ok: return "ok";
    case PackedDibCheck::TooSmall: return "block smaller than a header";
    case PackedDibCheck::HeaderSize: return "header size is not 40";
    case PackedDibCheck::Width: return "bad width";
    case PackedDibCheck::Height: return "bad height";
    case PackedDibCheck::Planes: return "planes is not 1";
    case PackedDibCheck::BitCount: return "unknown bit count";
    case PackedDibCheck::Compression: return "compression not allowed";
    case PackedDibCheck::ColourCount: return "palette larger than the depth allows";
    case PackedDibCheck::Truncated: return "picture larger than its block";
    case PackedDibCheck::SizeOverflow: return "picture size too large";
    }
    return "?";
}

// Sizes are worked out and checked before anything is allocated, so each refusal returns null with
// nothing to free.
PackedDib* AllocPackedDib(int width, int height, int bitsPerPixel, int colourCount, bool clearPixels)
{
    if (width < 1 || height < 1 || width > kPackedDibMaxSide || height > kPackedDibMaxSide)
        return nullptr;
    if (!KnownDepth(bitsPerPixel))
        return nullptr;
    if (bitsPerPixel <= 8) {
        // For 4 bits, 0 becomes 16 and 20 is refused. Above 8 bits the argument is ignored,
        // whatever its value.
        if (colourCount == 0)
            colourCount = 1 << bitsPerPixel;
        if (colourCount < 0 || colourCount > (1 << bitsPerPixel))
            return nullptr;
    } else {
        colourCount = 0;
    }
    const long long stride = StrideOf(width, bitsPerPixel);
    // stride is 64 bits wide, so the product can't wrap before it is compared with INT_MAX.
    const long long bytes = 40 + 4LL * colourCount + stride * height;
    if (bytes > INT_MAX)
        return nullptr;
    auto* dib = static_cast<PackedDib*>(CGvLibBase::AllocSize(static_cast<std::size_t>(bytes), clearPixels ? 1 : 0));
    if (!dib)
        return nullptr;
    if (!clearPixels) {
        const std::size_t head = 40 + 4 * static_cast<std::size_t>(colourCount);
        std::memset(dib, 0, head);
        // Bytes holding at least one pixel bit: 10 pixels of 4 bits take 5 of the row's 8 bytes,
        // so 3 are cleared. Bits left over inside the last used byte are the caller's to write.
        const long long used = (static_cast<long long>(width) * bitsPerPixel + 7) / 8;
        if (used < stride) {
            BYTE* rows = reinterpret_cast<BYTE*>(dib) + head;
            for (int y = 0; y < height; ++y)
                std::memset(rows + stride * y + used, 0, static_cast<std::size_t>(stride - used));
        }
    }
    // The fields are filled after the clearing above, which would wipe them. The height is stored
    // positive, so the rows run bottom-up.
    dib->biSize = 40;
    dib->biWidth = width;
    dib->biHeight = height;
    dib->biPlanes = 1;
    dib->biBitCount = static_cast<WORD>(bitsPerPixel);
    dib->biCompression = BI_RGB;
    dib->biSizeImage = static_cast<DWORD>(stride * height);
    dib->biClrUsed = static_cast<DWORD>(colourCount);
    return dib;
}
