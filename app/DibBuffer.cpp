// The reader trusts nothing in the file: the dimensions are checked before the
// block is sized from them, and a file that ends early leaves the rest of the
// picture black instead of reading past what the file holds.
#include "app/DibBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/lzfile/LzFile.h"

namespace {

// Reads exactly `count` bytes unless the file ends first; returns the bytes read.
long long ReadUpTo(int handle, BYTE* out, long long count)
{
    long long done = 0;
    while (done < count) {
        const int chunk = static_cast<int>(std::min<long long>(count - done, 1 << 20));
        const int got = LZRead(handle, reinterpret_cast<char*>(out + done), chunk);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

}  // namespace

CDibBuffer::~CDibBuffer()
{
    Free();
}

int CDibBuffer::GetStride(int width, int bitsPerPixel)
{
    const long long raw = static_cast<long long>(width) * bitsPerPixel / 8 + 3;
    return static_cast<int>(raw & ~3LL);
}

long long CDibBuffer::GetPixelBytes(int width, int height, int bitsPerPixel)
{
    return static_cast<long long>(GetStride(width, bitsPerPixel)) * height;
}

long long CDibBuffer::GetBlockSize(int width, int height, int bitsPerPixel)
{
    return GetHeaderSize() + GetPixelBytes(width, height, bitsPerPixel);
}

bool CDibBuffer::Allocate(int width, int height, int bitsPerPixel)
{
    Free();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24
        && bitsPerPixel != 32)
        return false;
    const long long bytes = GetBlockSize(width, height, bitsPerPixel);
    if (bytes > kMaxBlockBytes)
        return false;
    auto* block = static_cast<PackedDib*>(std::calloc(1, static_cast<size_t>(bytes)));
    if (!block)
        return false;
    block->biSize = 40;
    block->biWidth = width;
    block->biHeight = height;
    block->biPlanes = 1;
    block->biBitCount = static_cast<WORD>(bitsPerPixel);
    block->biCompression = BI_RGB;
    m_block = block;
    m_header = block;
    m_pixels = reinterpret_cast<BYTE*>(block) + GetHeaderSize();
    m_stride = GetStride(width, bitsPerPixel);
    return true;
}

void CDibBuffer::Free()
{
    std::free(m_block);
    m_block = nullptr;
    m_header = nullptr;
    m_pixels = nullptr;
    m_stride = 0;
}

void CDibBuffer::Attach(PackedDib* block)
{
    m_block = block;
    m_header = block;
    m_pixels = block ? reinterpret_cast<BYTE*>(block) + GetHeaderSize() : nullptr;
    m_stride = block ? GetStride(block->biWidth, block->biBitCount) : 0;
}

PackedDib* CDibBuffer::Detach()
{
    PackedDib* block = m_block;
    m_block = nullptr;
    m_header = nullptr;
    m_pixels = nullptr;
    m_stride = 0;
    return block;
}

bool CDibBuffer::LoadFile(const std::string& path)
{
    const int handle = LZOpenFileA(path.c_str(), OF_READ);
    if (handle < 0)
        return false;

    BITMAPFILEHEADER fileHeader {};
    BITMAPINFOHEADER info {};
    bool ok = LZRead(handle, reinterpret_cast<char*>(&fileHeader), sizeof fileHeader) == sizeof fileHeader
              && fileHeader.bfType == 0x4D42;  // "BM"
    ok = ok && LZSeek(handle, 14, LZ_SEEK_SET) == 14
         && LZRead(handle, reinterpret_cast<char*>(&info), sizeof info) == sizeof info;
    if (!ok) {
        LZClose(handle);
        return false;
    }
    if (info.biBitCount != 24) {
        // Not a picture these screens use: accepted, nothing loaded.
        LZClose(handle);
        return true;
    }
    // A top-down file (negative height) is stored bottom-up like every other block.
    const bool topDown = info.biHeight < 0;
    const long long height = topDown ? -static_cast<long long>(info.biHeight) : info.biHeight;
    if (info.biWidth <= 0 || height <= 0 || info.biWidth > kMaxSide || height > kMaxSide
        || info.biCompression != BI_RGB) {
        LZClose(handle);
        return false;
    }
    if (!Allocate(info.biWidth, static_cast<int>(height), 24)) {
        LZClose(handle);
        return false;
    }
    // The rows follow the 40-byte header directly; the file header's pixel offset is not used.
    const long long pixelBytes = GetPixelBytes(GetWidth(), GetHeight(), 24);
    if (LZSeek(handle, 14 + 40, LZ_SEEK_SET) == 14 + 40)
        ReadUpTo(handle, m_pixels, pixelBytes);
    LZClose(handle);

    // The header as stored (resolution and the like), made to describe this block.
    std::memcpy(m_header, &info, sizeof info);
    m_header->biSize = 40;
    m_header->biHeight = static_cast<LONG>(height);
    m_header->biClrUsed = 0;
    m_header->biClrImportant = 0;
    if (topDown) {
        std::vector<BYTE> row(static_cast<size_t>(m_stride));
        for (long long top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            BYTE* a = m_pixels + top * m_stride;
            BYTE* b = m_pixels + bottom * m_stride;
            std::memcpy(row.data(), a, m_stride);
            std::memcpy(a, b, m_stride);
            std::memcpy(b, row.data(), m_stride);
        }
    }
    return true;
}
