#include "imaging/files/BmpBlock.h"

#include <cstring>

#include "imaging/GvLibBase.h"

namespace {

constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kV4HeaderBytes = 108;
constexpr DWORD kV5HeaderBytes = 124;

PackedDib* Refuse(void* block)
{
    CGvLibBase::Free(block);
    return nullptr;
}

// Run-length blocks record their data length; files often leave it 0.
void FillRunLengthSize(BITMAPINFOHEADER& header, std::size_t pixelBytes)
{
    bool runLength = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
    if (runLength && header.biSizeImage == 0)
        header.biSizeImage = static_cast<DWORD>(pixelBytes);
}

}  // namespace

PackedDib* GvNormaliseBmpBlock(void* raw, std::size_t bytes, DWORD pixelOffset)
{
    if (!raw)
        return nullptr;
    if (bytes < sizeof(BITMAPINFOHEADER) || bytes > 0x7FFFFFFF)
        return Refuse(raw);
    auto* base = static_cast<BYTE*>(raw);
    BITMAPINFOHEADER header;
    std::memcpy(&header, base, sizeof header);
    const DWORD headerBytes = header.biSize;
    if (headerBytes != sizeof(BITMAPINFOHEADER) && headerBytes != kV4HeaderBytes && headerBytes != kV5HeaderBytes)
        return Refuse(raw);
    if (bytes < headerBytes)
        return Refuse(raw);
    // The newer headers begin with the same 40 bytes and hold the bit-field
    // masks inside; the library wants them right after a 40-byte header.
    header.biSize = sizeof(BITMAPINFOHEADER);
    const std::size_t masks = header.biCompression == BI_BITFIELDS ? 12 : 0;
    const std::size_t palette = 4 * static_cast<std::size_t>(PackedDibColourCount(&header));
    const std::size_t tables = headerBytes + (headerBytes == sizeof(BITMAPINFOHEADER) ? masks : 0) + palette;
    if (tables > bytes)
        return Refuse(raw);
    // Where the file puts the pixels; an unusable offset is taken as no gap,
    // the way such files were always read.
    std::size_t pixels = tables;
    if (pixelOffset >= kFileHeaderBytes + tables && pixelOffset - kFileHeaderBytes <= bytes)
        pixels = pixelOffset - kFileHeaderBytes;
    const std::size_t pixelBytes = bytes - pixels;
    FillRunLengthSize(header, pixelBytes);
    if (ValidatePackedDibHeader(&header) != PackedDibCheck::Ok)
        return Refuse(raw);

    const std::size_t packed = sizeof(BITMAPINFOHEADER) + masks + palette;
    const std::size_t total = packed + pixelBytes;
    PackedDib* block = nullptr;
    if (headerBytes == sizeof(BITMAPINFOHEADER)) {
        // The library's own layout, perhaps with a gap before the pixels: close it in place.
        if (pixels > packed)
            std::memmove(base + packed, base + pixels, pixelBytes);
        std::memcpy(base, &header, sizeof header);
        block = static_cast<PackedDib*>(raw);
    } else {
        auto* fresh = static_cast<BYTE*>(CGvLibBase::AllocSize(total, 0));
        if (!fresh)
            return Refuse(raw);
        std::memcpy(fresh, &header, sizeof header);
        std::memcpy(fresh + sizeof header, base + sizeof header, masks);
        std::memcpy(fresh + sizeof header + masks, base + headerBytes, palette);
        std::memcpy(fresh + packed, base + pixels, pixelBytes);
        CGvLibBase::Free(raw);
        block = reinterpret_cast<PackedDib*>(fresh);
    }
    if (ValidatePackedDib(block, total) != PackedDibCheck::Ok)
        return Refuse(block);
    return block;
}
