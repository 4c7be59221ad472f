// The library's own formats: "RunL" (a whole picture block, run-length packed)
// and the two-part containers "JPG@" and "Imc@" (colour part + "RunL" mask).
// Both container directions pass their parts through "Gvl" temporary files,
// which are gone again however the operation ends.
#include <cstring>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/FileIo.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/files/GvlTempFile.h"
#include "imaging/files/RunLength.h"

namespace {

constexpr std::size_t kRunLHeaderBytes = 16 + sizeof(BITMAPINFOHEADER);
constexpr std::size_t kContainerHeaderBytes = 16;

// A library block freed on every path unless released.
struct LibBlock {
    void* block;
    ~LibBlock() { CGvLibBase::Free(block); }
    void* Release()
    {
        void* b = block;
        block = nullptr;
        return b;
    }
};

}  // namespace

BOOL CGvImageFile::SaveRunL(const PackedDib* block, const char* path)
{
    std::size_t total = PackedDibByteSize(block);
    if (!block || total == 0 || !path)
        return FALSE;
    const std::size_t raw = total - sizeof(BITMAPINFOHEADER);
    std::size_t n = 0;
    LibBlock stream { RunLengthPack(reinterpret_cast<const std::uint8_t*>(block) + sizeof(BITMAPINFOHEADER), raw, &n) };
    if (!stream.block || kRunLHeaderBytes + n > 0xFFFFFFFFu)
        return FALSE;
    BYTE header[16];
    std::memcpy(header, "RunL", 4);
    GvWriteU32(header + 4, static_cast<DWORD>(kRunLHeaderBytes + n));
    GvWriteU32(header + 8, static_cast<DWORD>(raw));
    GvWriteU32(header + 12, static_cast<DWORD>(n));
    GvFile file(path, "wb");
    if (!file.IsOpen())
        return FALSE;
    bool ok = file.Write(header, sizeof header) && file.Write(block, sizeof(BITMAPINFOHEADER))
        && file.Write(stream.block, n);
    ok = file.Close() && ok;
    if (!ok) {
        GvRemoveOutput(path);
        return FALSE;
    }
    m_byteCount = static_cast<DWORD>(kRunLHeaderBytes + n);
    return TRUE;
}

PackedDib* CGvImageFile::LoadRunL(const char* path)
{
    GvFile file(path, "rb");
    long long size = file.Size();
    BYTE header[16];
    BITMAPINFOHEADER info;
    if (!file.IsOpen() || size < static_cast<long long>(kRunLHeaderBytes) || !file.Read(header, sizeof header)
        || std::memcmp(header, "RunL", 4) != 0 || !file.Read(&info, sizeof info))
        return nullptr;
    // The size at offset 4 is not used; the raw size must be the one the
    // header describes and the stream must lie inside the file.
    const std::size_t raw = GvReadU32(header + 8);
    const std::size_t n = GvReadU32(header + 12);
    if (n == 0 || static_cast<long long>(kRunLHeaderBytes + n) > size
        || ValidatePackedDibHeader(&info) != PackedDibCheck::Ok
        || PackedDibByteSize(&info) != raw + sizeof(BITMAPINFOHEADER))
        return nullptr;
    LibBlock stream { CGvLibBase::AllocSize(n, 0) };
    LibBlock picture { stream.block ? CGvLibBase::AllocSize(raw + sizeof info, 0) : nullptr };
    if (!picture.block || !file.Read(stream.block, n))
        return nullptr;
    std::memcpy(picture.block, &info, sizeof info);
    if (!RunLengthUnpack(static_cast<const std::uint8_t*>(stream.block), n,
                         static_cast<std::uint8_t*>(picture.block) + sizeof info, raw))
        return nullptr;
    m_byteCount = static_cast<DWORD>(kRunLHeaderBytes + n);
    return static_cast<PackedDib*>(picture.Release());
}

BOOL CGvImageFile::SaveJpgMask(CGvDib* image, const char* path) { return SaveContainer(image, path, "JPG@", Colour::Jpeg); }

BOOL CGvImageFile::SaveImcMask(CGvDib* image, const char* path)
{
    return SaveContainer(image, path, "Imc@", Colour::Compressed);
}

PackedDib* CGvImageFile::LoadJpgMask(const char* path) { return LoadContainer(path, "JPG@", Colour::Jpeg); }

PackedDib* CGvImageFile::LoadImcMask(const char* path) { return LoadContainer(path, "Imc@", Colour::Compressed); }

BOOL CGvImageFile::SaveContainer(CGvDib* image, const char* path, const char magic[4], Colour colour)
{
    if (!image || !image->GetBlock() || !path)
        return FALSE;
    // The colours at 24 bits; the mask is the alpha of a 32-bit picture (its
    // conversion keeps the alpha bytes) and opaque for any other.
    CGvDib24 colourImage;
    CGvDibMask mask;
    if (!colourImage.Copy(image))
        return FALSE;
    BOOL maskMade = image->GetBitsPerPixel() == 32 ? mask.Copy(image)
                                                   : mask.Create(image->GetWidth(), image->GetHeight(), 255);
    // Without its mask the file would never load again: no output at all.
    if (!maskMade || !mask.GetBlock())
        return FALSE;

    GvlTempFile partA;
    if (!partA.Created())
        return FALSE;
    BOOL written = colour == Colour::Jpeg ? SaveJpeg(&colourImage, partA.Path())
                                          : SaveCompressedBmp(&colourImage, partA.Path(), 1);
    if (!written)
        return FALSE;
    GvlTempFile partB;
    if (!partB.Created() || !SaveRunL(mask.GetBlock(), partB.Path()))
        return FALSE;

    GvFile a(partA.Path(), "rb"), b(partB.Path(), "rb");
    long long l1 = a.Size(), l2 = b.Size();
    if (l1 <= 0 || l2 <= 0 || kContainerHeaderBytes + l1 + l2 > 0xFFFFFFFFLL)
        return FALSE;
    BYTE header[kContainerHeaderBytes];
    std::memcpy(header, magic, 4);
    GvWriteU32(header + 4, static_cast<DWORD>(kContainerHeaderBytes + l1 + l2));
    GvWriteU32(header + 8, static_cast<DWORD>(l1));
    GvWriteU32(header + 12, static_cast<DWORD>(l2));
    GvFile out(path, "wb");
    if (!out.IsOpen())
        return FALSE;
    bool ok = out.Write(header, sizeof header) && a.CopyTo(out, static_cast<std::uint64_t>(l1))
        && b.CopyTo(out, static_cast<std::uint64_t>(l2));
    ok = out.Close() && ok;
    if (!ok) {
        GvRemoveOutput(path);
        return FALSE;
    }
    m_byteCount = static_cast<DWORD>(kContainerHeaderBytes + l1 + l2);
    return TRUE;
}

PackedDib* CGvImageFile::LoadContainer(const char* path, const char magic[4], Colour colour)
{
    CGvDib24 colourImage;
    CGvDibMask mask;
    CGvDib32 result;
    GvlTempFile partA, partB;
    {
        GvFile in(path, "rb");
        long long size = in.Size();
        BYTE header[kContainerHeaderBytes];
        if (!in.IsOpen() || size < static_cast<long long>(kContainerHeaderBytes) || !in.Read(header, sizeof header)
            || std::memcmp(header, magic, 4) != 0)
            return nullptr;
        // Both parts must lie inside the file (the total at offset 4 is not used).
        const long long l1 = GvReadU32(header + 8), l2 = GvReadU32(header + 12);
        if (l1 == 0 || l2 == 0 || static_cast<long long>(kContainerHeaderBytes) + l1 + l2 > size)
            return nullptr;
        if (!partA.Created() || !partB.Created())
            return nullptr;
        GvFile a(partA.Path(), "wb"), b(partB.Path(), "wb");
        bool copied = in.CopyTo(a, static_cast<std::uint64_t>(l1)) && in.CopyTo(b, static_cast<std::uint64_t>(l2));
        copied = a.Close() && copied;
        copied = b.Close() && copied;
        if (!copied)
            return nullptr;
    }
    PackedDib* colourBlock = colour == Colour::Jpeg ? LoadJpeg(partA.Path()) : LoadCompressedBmp(partA.Path());
    if (!colourBlock || !colourImage.Attach(colourBlock, 1))
        return nullptr;
    PackedDib* maskBlock = LoadRunL(partB.Path());
    if (!maskBlock || !mask.Attach(maskBlock, 1))
        return nullptr;
    if (!result.MergeColourAndMask(&colourImage, &mask))
        return nullptr;
    return result.Detach();
}
