// One packed picture block owned by a screen: the 40-byte header followed
// directly by the bottom-up rows (no palette), on the process heap. Loads plain
// and LZ-compressed BMP files; only 24-bit files fill the block.
#pragma once

#include <string>

#include "platform/core/wintypes.h"

using PackedDib = BITMAPINFOHEADER;  // a block starts with its header

class CDibBuffer {
public:
    CDibBuffer() = default;
    virtual ~CDibBuffer();

    CDibBuffer(const CDibBuffer&) = delete;
    CDibBuffer& operator=(const CDibBuffer&) = delete;

    // Frees any block, then allocates 40 + stride x height zeroed bytes and fills
    // the header. False (and empty) when the size is not acceptable or memory runs out.
    bool Allocate(int width, int height, int bitsPerPixel);
    bool AllocateSize(SIZE size, int bitsPerPixel) { return Allocate(size.cx, size.cy, bitsPerPixel); }
    void Free();

    // False when the file cannot be opened, is not "BM" or its header is damaged;
    // true otherwise, with the picture loaded only when the file is 24-bit.
    bool LoadFile(const std::string& path);

    // Takes over a block of the process heap (malloc), laid out as this class
    // lays its own blocks out. Only used on empty pictures: a block held before
    // is not released.
    void Attach(PackedDib* block);
    // Gives up the block without freeing it; null when empty.
    PackedDib* Detach();

    static int GetHeaderSize() { return 40; }
    // Row stride: (width x bits / 8 + 3) with the two low bits cleared.
    static int GetStride(int width, int bitsPerPixel);
    static long long GetPixelBytes(int width, int height, int bitsPerPixel);
    static long long GetBlockSize(int width, int height, int bitsPerPixel);

    PackedDib* GetPackedDib() const { return m_block; }
    bool IsEmpty() const { return m_block == nullptr; }
    int GetWidth() const { return m_header ? m_header->biWidth : 0; }
    int GetHeight() const { return m_header ? m_header->biHeight : 0; }
    BYTE* GetBits() const { return m_pixels; }
    int GetRowStride() const { return m_stride; }

    // Largest side accepted from a file or a caller.
    static constexpr int kMaxSide = 16384;
    // Largest block accepted (a damaged header must not ask for gigabytes).
    static constexpr long long kMaxBlockBytes = 256LL << 20;

private:
    PackedDib* m_block { nullptr };           // the owned block, null when empty
    BITMAPINFOHEADER* m_header { nullptr };   // equals the block
    BYTE* m_pixels { nullptr };               // block + 40: the bottom-up rows
    int m_stride { 0 };                       // bytes per row
};
