// Load dispatch, Windows bitmap files, JPEG files and the codec library's
// compressed bitmaps. The library's own formats are in GvImageFileRunL.cpp.
#include "imaging/files/GvImageFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "crunchpix/crunchpix.h"
#include "imaging/GvDib24.h"
#include "imaging/GvDibDecoder.h"
#include "imaging/files/BmpBlock.h"
#include "imaging/files/FileIo.h"
#include "imaging/files/GvlTempFile.h"
#include "platform/lzfile/LzFile.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

void WriteU16(BYTE* p, unsigned v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Reads a stream forwards in large chunks; the marker walk below asks for one
// byte at a time and skips segments and entropy-coded data in bulk.
class ChunkReader {
public:
    explicit ChunkReader(std::FILE* file)
        : m_file(file)
    {
    }
    // The next byte, or -1 at the end of the file.
    int Next()
    {
        if (m_at == m_end && !Refill())
            return -1;
        return m_buffer[m_at++];
    }
    bool Skip(std::size_t bytes)
    {
        while (bytes > 0) {
            if (m_at == m_end && !Refill())
                return false;
            const std::size_t step = std::min(bytes, m_end - m_at);
            m_at += step;
            bytes -= step;
        }
        return true;
    }
    // Moves to the next 0xFF byte and consumes it; false at the end.
    bool SkipPastFF()
    {
        for (;;) {
            if (m_at == m_end && !Refill())
                return false;
            const void* hit = std::memchr(m_buffer + m_at, 0xFF, m_end - m_at);
            if (hit) {
                m_at = static_cast<std::size_t>(static_cast<const BYTE*>(hit) - m_buffer) + 1;
                return true;
            }
            m_at = m_end;
        }
    }

private:
    bool Refill()
    {
        m_at = 0;
        m_end = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        return m_end > 0;
    }
    std::FILE* m_file;
    BYTE m_buffer[64 * 1024];
    std::size_t m_at { 0 };
    std::size_t m_end { 0 };
};

// True when the stream, read from its start of image, reaches its own
// end-of-image marker. Segments are skipped by their lengths, so a thumbnail
// inside an Exif segment (which has markers of its own) is stepped over; in
// entropy-coded data only a 0xFF followed by neither a stuffed zero nor a
// restart marker is a marker. Whatever follows the end of image is not read.
bool ReachesEndOfImage(std::FILE* file)
{
    auto reader = std::make_unique<ChunkReader>(file);
    if (reader->Next() != 0xFF || reader->Next() != 0xD8)
        return false;
    int marker = -1;  // a marker found while scanning entropy-coded data
    for (;;) {
        if (marker < 0) {
            if (reader->Next() != 0xFF)
                return false;
            do
                marker = reader->Next();
            while (marker == 0xFF);  // fill bytes
            if (marker < 0)
                return false;
        }
        const int current = marker;
        marker = -1;
        if (current == 0xD9)
            return true;
        if ((current >= 0xD0 && current <= 0xD7) || current == 0x01)
            continue;  // markers without a segment
        const int high = reader->Next(), low = reader->Next();
        if (high < 0 || low < 0 || (high << 8 | low) < 2 || !reader->Skip(static_cast<std::size_t>((high << 8 | low) - 2)))
            return false;
        if (current != 0xDA)
            continue;
        // Entropy-coded data of the scan up to the next real marker.
        while (marker < 0) {
            if (!reader->SkipPastFF())
                return false;
            int next = reader->Next();
            while (next == 0xFF)
                next = reader->Next();
            if (next < 0)
                return false;
            if (next != 0x00 && (next < 0xD0 || next > 0xD7))
                marker = next;
        }
    }
}

// Closes the LZ handle on every path.
struct LzHandle {
    int handle;
    ~LzHandle()
    {
        if (handle >= 0)
            LZClose(handle);
    }
};

// The image's own block when it is a plain 24-bit picture, else that of a
// 24-bit copy made in `copy`; null for an empty image or a failed copy.
const PackedDib* Rgb24Block(CGvDib* image, CGvDib24& copy)
{
    if (!image || !image->GetBlock())
        return nullptr;
    if (GvIsInFormat(image->GetBlock(), GvImageFormat::Rgb24))
        return image->GetBlock();
    return copy.Copy(image) ? copy.GetBlock() : nullptr;
}

}  // namespace

CGvImageFile::CGvImageFile()
{
    // Decoded photos are library blocks: they come from the library's heap,
    // which keeps the last very large block freed for the next one.
    m_jpegReader.SetBlockSource(&CGvLibBase::AllocUncounted);
}

CGvImageFile::~CGvImageFile() = default;

PackedDib* CGvImageFile::Load(const char* path)
{
    if (PackedDib* block = LoadBmp(path))
        return block;
    BYTE magic[4] {};
    {
        GvFile file(path, "rb");
        if (!file.IsOpen() || !file.Read(magic, sizeof magic))
            return nullptr;
    }
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        return LoadJpeg(path);
    if (std::memcmp(magic, "RunL", 4) == 0)
        return LoadRunL(path);
    if (std::memcmp(magic, "JPG@", 4) == 0)
        return LoadJpgMask(path);
    if (std::memcmp(magic, "BMPV", 4) == 0 || std::memcmp(magic, "BMPR", 4) == 0)
        return LoadCompressedBmp(path);
    if (std::memcmp(magic, "Imc@", 4) == 0)
        return LoadImcMask(path);
    return nullptr;
}

PackedDib* CGvImageFile::LoadFromMemory(const BYTE* data, std::size_t size)
{
    if (!data || size < 4)
        return nullptr;
    // LZ-compressed bitmaps are expanded by the file layer only.
    if (data[0] == 'S' && data[1] == 'Z') {
        GvlTempFile temp;
        if (!temp.Created())
            return nullptr;
        {
            GvFile out(temp.Path(), "wb");
            if (!out.Write(data, size) || !out.Close())
                return nullptr;
        }
        return Load(temp.Path());
    }
    if (data[0] == 'B' && data[1] == 'M') {
        if (PackedDib* block = LoadBmpFromMemory(data, size))
            return block;
    }
    if (data[0] == 0xFF && data[1] == 0xD8)
        return LoadJpegFromMemory(data, size);
    if (std::memcmp(data, "RunL", 4) == 0)
        return LoadRunLFromMemory(data, size);
    if (std::memcmp(data, "JPG@", 4) == 0)
        return LoadContainerFromMemory(data, size, "JPG@", Colour::Jpeg);
    if (std::memcmp(data, "BMPV", 4) == 0 || std::memcmp(data, "BMPR", 4) == 0)
        return LoadCompressedBmpFromMemory(data, size);
    if (std::memcmp(data, "Imc@", 4) == 0)
        return LoadContainerFromMemory(data, size, "Imc@", Colour::Compressed);
    return nullptr;
}

DWORD CGvImageFile::QueryFileSize(const char* path)
{
    GvFile file(path, "rb");
    long long size = file.IsOpen() ? file.Size() : 0;
    m_byteCount = size < 0 ? 0 : size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    return m_byteCount;
}

PackedDib* CGvImageFile::LoadBmp(const char* path)
{
    LzHandle lz { path ? LZOpenFileA(path, OF_READ) : -1 };
    if (lz.handle < 0)
        return nullptr;
    BYTE header[kFileHeaderBytes];
    if (LZRead(lz.handle, reinterpret_cast<char*>(header), sizeof header) != static_cast<int>(sizeof header))
        return nullptr;
    if (header[0] != 'B' || header[1] != 'M')
        return nullptr;
    // The recorded size must be the size of the contents exactly.
    DWORD fileSize = GvReadU32(header + 2);
    LONG contents = LZSeek(lz.handle, 0, LZ_SEEK_END);
    if (contents < 0 || static_cast<DWORD>(contents) != fileSize
        || fileSize < kFileHeaderBytes + sizeof(BITMAPINFOHEADER))
        return nullptr;
    if (LZSeek(lz.handle, static_cast<LONG>(kFileHeaderBytes), LZ_SEEK_SET) != static_cast<LONG>(kFileHeaderBytes))
        return nullptr;
    std::size_t bytes = fileSize - kFileHeaderBytes;
    void* block = CGvLibBase::AllocSize(bytes, 0);
    if (!block)
        return nullptr;
    int got = LZRead(lz.handle, static_cast<char*>(block), static_cast<int>(bytes));
    if (got != static_cast<int>(bytes)) {
        CGvLibBase::Free(block);
        return nullptr;
    }
    m_byteCount = fileSize;
    return GvNormaliseBmpBlock(block, bytes, GvReadU32(header + 10));
}

PackedDib* CGvImageFile::LoadBmpFromMemory(const BYTE* data, std::size_t size)
{
    if (size < kFileHeaderBytes + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M'
        || GvReadU32(data + 2) != size)
        return nullptr;
    const std::size_t bytes = size - kFileHeaderBytes;
    void* block = CGvLibBase::AllocSize(bytes, 0);
    if (!block)
        return nullptr;
    std::memcpy(block, data + kFileHeaderBytes, bytes);
    m_byteCount = static_cast<DWORD>(size);
    return GvNormaliseBmpBlock(block, bytes, GvReadU32(data + 10));
}

PackedDib* CGvImageFile::LoadJpeg(const char* path)
{
    {
        GvFile file(path, "rb");
        BYTE first[2] {}, last[2] {};
        long long size = file.Size();
        if (!file.IsOpen() || size < 4 || !file.Read(first, 2) || std::fseek(file.Get(), -2, SEEK_END) != 0
            || !file.Read(last, 2))
            return nullptr;
        if (first[0] != 0xFF || first[1] != 0xD8)
            return nullptr;
        // Many cameras and phones append bytes after the end-of-image marker,
        // which the decoder never reads; a stream that stops before its end
        // of image is still refused.
        if ((last[0] != 0xFF || last[1] != 0xD9)
            && (std::fseek(file.Get(), 0, SEEK_SET) != 0 || !ReachesEndOfImage(file.Get())))
            return nullptr;
    }
    BITMAPINFOHEADER* picture = m_jpegReader.Load(path, nullptr);
    return static_cast<PackedDib*>(CGvLibBase::RegisterBlock(picture));
}

PackedDib* CGvImageFile::LoadJpegFromMemory(const BYTE* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[size - 2] != 0xFF || data[size - 1] != 0xD9)
        return nullptr;
    std::FILE* stream = GvOpenMemoryStream(data, size);
    if (!stream)
        return nullptr;
    BITMAPINFOHEADER* picture = m_jpegReader.LoadFromStream(stream, nullptr);
    std::fclose(stream);
    return static_cast<PackedDib*>(CGvLibBase::RegisterBlock(picture));
}

namespace {

// The codec library's block for a stream; null when the file's sizes are not
// those of a 24-bit picture the library holds, or it does not decode.
PackedDib* LoadCompressedBmpStream(std::FILE* stream, DWORD* byteCount)
{
    int width = 0, height = 0;
    int bytes = LoadBmpWithCompSizeFromStream(stream, &width, &height);
    // The size must be the one a 24-bit block of the recorded size needs.
    long long stride = PackedDibStride(width, 24);
    if (bytes <= 0 || width < 1 || height < 1 || width > kPackedDibMaxSide || height > kPackedDibMaxSide
        || stride < 0 || bytes != 40 + stride * height)
        return nullptr;
    void* block = CGvLibBase::AllocSize(static_cast<std::size_t>(bytes), 0);
    if (!block)
        return nullptr;
    if (!LoadBmpWithCompFromStream(stream, static_cast<BITMAPINFO*>(block), static_cast<std::size_t>(bytes))
        || ValidatePackedDib(block, static_cast<std::size_t>(bytes)) != PackedDibCheck::Ok) {
        CGvLibBase::Free(block);
        return nullptr;
    }
    *byteCount = static_cast<DWORD>(bytes);
    return static_cast<PackedDib*>(block);
}

}  // namespace

PackedDib* CGvImageFile::LoadCompressedBmpFromMemory(const BYTE* data, std::size_t size)
{
    std::FILE* stream = GvOpenMemoryStream(data, size);
    if (!stream)
        return nullptr;
    PackedDib* block = LoadCompressedBmpStream(stream, &m_byteCount);
    std::fclose(stream);
    return block;
}

PackedDib* CGvImageFile::LoadCompressedBmp(const char* path)
{
    GvFile file(path, "rb");
    return file.IsOpen() ? LoadCompressedBmpStream(file.Get(), &m_byteCount) : nullptr;
}

BOOL CGvImageFile::Save(CGvDib* image, const char* path, int type)
{
    if (!image || !image->GetBlock() || !path)
        return FALSE;
    switch (type) {
    case GV_FILE_BMP:
        return SaveBmp(image->GetBlock(), path);
    case GV_FILE_JPEG:
        return SaveJpeg(image, path);
    case GV_FILE_RUNL:
        return SaveRunL(image->GetBlock(), path);
    case GV_FILE_JPGMASK:
        return SaveJpgMask(image, path);
    case GV_FILE_CBMP:
        return SaveCompressedBmp(image, path, 1);
    case GV_FILE_CBMPMASK:
        return SaveImcMask(image, path);
    default:
        return FALSE;
    }
}

BOOL CGvImageFile::SaveToStream(CGvDib* image, std::FILE* stream, int type)
{
    if (!image || !image->GetBlock() || !stream)
        return FALSE;
    switch (type) {
    case GV_FILE_BMP:
        return WriteBmp(image->GetBlock(), stream);
    case GV_FILE_JPEG:
        return WriteJpeg(image, stream);
    case GV_FILE_RUNL:
        return WriteRunL(image->GetBlock(), stream);
    case GV_FILE_CBMP:
        return WriteCompressedBmp(image, stream, 1);
    case GV_FILE_JPGMASK:
        return WriteContainerFile(image, stream, "JPG@", Colour::Jpeg);
    case GV_FILE_CBMPMASK:
        return WriteContainerFile(image, stream, "Imc@", Colour::Compressed);
    default:
        return FALSE;
    }
}

BOOL CGvImageFile::SavePackedDib(PackedDib* block, const char* path, int type)
{
    // A block that is no picture is refused here: attaching it would free it,
    // and the caller keeps its block whatever happens.
    if (!block || ValidatePackedDibHeader(block) != PackedDibCheck::Ok)
        return FALSE;
    CGvDib image;
    if (!image.Attach(block, 0))
        return FALSE;
    BOOL result = Save(&image, path, type);
    image.Detach();
    return result;
}

BOOL CGvImageFile::WriteBmp(const PackedDib* block, std::FILE* stream)
{
    std::size_t bytes = PackedDibByteSize(block);
    if (!block || bytes == 0 || !stream)
        return FALSE;
    BYTE header[kFileHeaderBytes] {};
    header[0] = 'B';
    header[1] = 'M';
    GvWriteU32(header + 2, static_cast<DWORD>(kFileHeaderBytes + bytes));
    WriteU16(header + 6, 0);
    WriteU16(header + 8, 0);
    GvWriteU32(header + 10, static_cast<DWORD>(kFileHeaderBytes + PackedDibPixelOffset(block)));
    // The block as it is, whatever its depth: a 32-bit picture keeps its alpha.
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header || std::fwrite(block, 1, bytes, stream) != bytes)
        return FALSE;
    m_byteCount = static_cast<DWORD>(kFileHeaderBytes + bytes);
    return TRUE;
}

BOOL CGvImageFile::SaveBmp(const PackedDib* block, const char* path)
{
    if (!block || PackedDibByteSize(block) == 0 || !path)
        return FALSE;
    return GvWriteFile(path, [&](std::FILE* stream) { return WriteBmp(block, stream) != FALSE; }) ? TRUE : FALSE;
}

BOOL CGvImageFile::SaveJpeg(CGvDib* image, const char* path)
{
    if (!image || !image->GetBlock() || !path)
        return FALSE;
    return GvWriteFile(path, [&](std::FILE* stream) { return WriteJpeg(image, stream) != FALSE; }) ? TRUE : FALSE;
}

BOOL CGvImageFile::WriteJpeg(CGvDib* image, std::FILE* stream)
{
    m_jpegWriter.SetQuality(95);
    // A plain 32-bit picture is coded from its own rows: the bytes of its 24-bit copy.
    if (image && GvIsInFormat(image->GetBlock(), GvImageFormat::Argb32)) {
        m_jpegWriter.SetInputBits(32);
        const bool written = m_jpegWriter.SaveToStream(image->GetBlock(), stream, nullptr);
        m_jpegWriter.SetInputBits(24);
        return written ? TRUE : FALSE;
    }
    CGvDib24 copy;
    const PackedDib* block = Rgb24Block(image, copy);
    if (!block)
        return FALSE;
    return m_jpegWriter.SaveToStream(block, stream, nullptr) ? TRUE : FALSE;
}

BOOL CGvImageFile::WriteCompressedBmp(CGvDib* image, std::FILE* stream, int codecType)
{
    // "BMPV" of a plain 32-bit picture is coded from its own rows, as for its 24-bit copy.
    if (image && codecType == 1 && GvIsInFormat(image->GetBlock(), GvImageFormat::Argb32)) {
        const PackedDib* block = image->GetBlock();
        return SaveBmpvFromWideRowsToStream(PackedDibBits(block), block->biWidth, block->biHeight,
                                            4 * static_cast<std::size_t>(block->biWidth), stream);
    }
    CGvDib24 copy;
    const PackedDib* block = Rgb24Block(image, copy);
    return block && SaveBmpWithCompToStream(reinterpret_cast<const BITMAPINFO*>(block), stream, codecType);
}

BOOL CGvImageFile::SaveCompressedBmp(CGvDib* image, const char* path, int codecType)
{
    CGvDib24 copy;
    const PackedDib* block = Rgb24Block(image, copy);
    return block && SaveBmpWithComp(reinterpret_cast<const BITMAPINFO*>(block), path, codecType);
}
