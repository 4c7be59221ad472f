// The picture block that travels through the whole program: a 40-byte
// BITMAPINFOHEADER, a palette of 4 x colour count bytes, then the rows bottom-up,
// each padded to whole 32-bit words (B, G, R order; 32-bit rows B, G, R, A).
// A block carries no length of its own, so every header that arrives from a file
// or a device goes through ValidatePackedDib against the bytes really held before
// anything reads its pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/wintypes.h"

using PackedDib = BITMAPINFOHEADER;  // a block starts with its header

// Largest width or height the library accepts from outside.
constexpr int kPackedDibMaxSide = 32767;

// Colours used when non-zero, else 2^bits for 1, 4 and 8 bits, else 0.
int PackedDibColourCount(const BITMAPINFOHEADER* header);
// Bytes per row: (width x bits + 31) / 32 x 4; -1 when it does not fit in an int.
int PackedDibStride(int width, int bitsPerPixel);
// Palette and pixels of a block (header + 4 x colour count).
RGBQUAD* PackedDibPalette(PackedDib* dib);
const RGBQUAD* PackedDibPalette(const PackedDib* dib);
BYTE* PackedDibBits(PackedDib* dib);
const BYTE* PackedDibBits(const PackedDib* dib);
// 40 + 4 x colour count + stride x |height| (uncompressed) or + image size
// (run-length); 0 when the header is not valid.
std::size_t PackedDibByteSize(const PackedDib* dib);

enum class PackedDibCheck {
    Ok,
    TooSmall,         // fewer bytes than a header
    HeaderSize,       // biSize is not 40
    Width,            // width < 1 or above the limit
    Height,           // height 0 or above the limit (either sign)
    Planes,           // planes is not 1
    BitCount,         // not 1, 4, 8, 16, 24 or 32
    Compression,      // unknown, or not allowed with this bit count
    ColourCount,      // more palette entries than the depth allows
    Truncated,        // the header claims more bytes than the block holds
    SizeOverflow,     // the byte size of the picture does not fit
};

// Checks a block that holds `blockBytes` bytes: header size 40, 0 < width and
// 0 < |height| <= kPackedDibMaxSide, planes 1, a known depth, compression BI_RGB
// (any depth), BI_RLE8 (8 bits, bottom-up), BI_RLE4 (4 bits, bottom-up) or
// BI_BITFIELDS (16 or 32 bits, three masks after the header), colours used at
// most 2^bits for 8 bits and fewer (at most 256 otherwise), and a palette plus
// pixel rows that fit in the block. For run-length blocks the image size field
// must hold the length of the run-length data, which must fit in the block
// (a loader that finds 0 there sets it to the bytes that follow the palette).
PackedDibCheck ValidatePackedDib(const void* block, std::size_t blockBytes);
// The same checks on a header alone, for blocks whose length is unknown (made
// by the library itself): the fields must be consistent and the sizes must fit.
PackedDibCheck ValidatePackedDibHeader(const BITMAPINFOHEADER* header);
const char* PackedDibCheckName(PackedDibCheck check);

// Offset of the pixels from the block start, with room for bit-field masks.
std::size_t PackedDibPixelOffset(const BITMAPINFOHEADER* header);

// A new zero-filled library block (counted by CGvLibBase) with its header filled:
// size 40, planes 1, BI_RGB, image size stride x height, colours used = the
// colour count (0 given for 1, 4 or 8 bits means 2^bits; 16, 24 and 32 bits get
// none). Null when a size or depth is not acceptable or memory runs out.
// With clearPixels false only the header, the palette and the bytes after each
// row's pixels are cleared: for a caller that writes every pixel.
PackedDib* AllocPackedDib(int width, int height, int bitsPerPixel, int colourCount = 0, bool clearPixels = true);
