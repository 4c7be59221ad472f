// The library's own formats: "RunL" (a whole picture block, run-length packed)
// and the two-part containers "JPG@" and "Imc@" (colour part + "RunL" mask).
// A container's parts are made in memory and read from the container's bytes
// in place; colour and mask are split and merged a row at a time.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/GvDib24.h"
#include "imaging/GvDib32.h"
#include "imaging/GvDibMask.h"
#include "imaging/files/AlphaRows.h"
#include "imaging/files/FileIo.h"
#include "imaging/files/GvImageFile.h"
#include "imaging/files/RunLength.h"
#include "imaging/GvDibDecoder.h"
#include "crunchpix/crunchpix.h"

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

// The two parts of a container, as the bytes of their files.
class CGvImageFile::Parts {
public:
    GvMemoryFile colour;
    GvMemoryFile mask;
};

namespace {

// An uncleared mask of the picture's size attached to `mask`, grey so that
// attaching converts nothing.
bool AttachNewMask(int w, int h, CGvDibMask& mask)
{
    PackedDib* maskBlock = AllocPackedDib(w, h, 8, 0, false);
    if (!maskBlock)
        return false;
    RGBQUAD* grey = PackedDibPalette(maskBlock);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD { static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0 };
    return mask.Attach(maskBlock, 1) != FALSE;
}

// The colours at 24 bits and the mask of a container: the alpha of a plain
// 32-bit picture (as its conversion to a mask would keep it) and opaque for
// any other. A plain 32-bit picture gives its mask only, a row at a time: its
// colours are coded from its own rows.
bool MakeColourAndMask(CGvDib* image, bool ownRows, CGvDib24& colour, CGvDibMask& mask)
{
    if (!ownRows) {
        if (!colour.Copy(image))
            return false;
        const BOOL made = image->GetBitsPerPixel() == 32 ? mask.Copy(image)
                                                         : mask.Create(image->GetWidth(), image->GetHeight(), 255);
        return made && mask.GetBlock();
    }
    const int w = image->GetWidth(), h = image->GetHeight();
    if (!AttachNewMask(w, h, mask))
        return false;
    for (int y = 0; y < h; ++y)
        GvTakeAlphaRow(image->RowOf(y), mask.RowOf(y), static_cast<std::size_t>(w));
    return true;
}

// The start of a "RunL" file: its picture header, raw size and stream length.
// The size at offset 4 is not used; the raw size must be the one the header
// describes and the stream must lie inside the file.
bool ReadRunLStart(const BYTE* data, std::size_t size, BITMAPINFOHEADER& info, std::size_t& raw, std::size_t& n)
{
    if (!data || size < kRunLHeaderBytes || std::memcmp(data, "RunL", 4) != 0)
        return false;
    std::memcpy(&info, data + 16, sizeof info);
    raw = GvReadU32(data + 8);
    n = GvReadU32(data + 12);
    return n != 0 && kRunLHeaderBytes + n <= size && ValidatePackedDibHeader(&info) == PackedDibCheck::Ok
        && PackedDibByteSize(&info) == raw + sizeof(BITMAPINFOHEADER);
}

enum class MaskPut { Done, Damaged, NotGrey };

// The "RunL" mask part of a container unpacked straight into the alpha bytes
// of a plain 32-bit picture of its size, when it is the grey mask the writer
// makes; anything else (another depth or size, another palette) is NotGrey and
// goes through the mask image. Damaged means the part would not load at all.
MaskPut PutGreyMaskIntoAlpha(PackedDib* picture, const BYTE* data, std::size_t size, std::size_t* fileBytes)
{
    BITMAPINFOHEADER info;
    std::size_t raw = 0, n = 0;
    if (!ReadRunLStart(data, size, info, raw, n))
        return MaskPut::Damaged;
    if (info.biBitCount != 8 || info.biCompression != BI_RGB || PackedDibColourCount(&info) != 256
        || info.biWidth != picture->biWidth || info.biHeight != picture->biHeight
        || !GvIsInFormat(picture, GvImageFormat::Argb32))
        return MaskPut::NotGrey;
    RunLengthReader stream(data + kRunLHeaderBytes, n);
    BYTE palette[4 * 256];
    if (!stream.Read(palette, sizeof palette))
        return MaskPut::Damaged;
    for (int i = 0; i < 256; ++i)
        if (palette[4 * i] != i || palette[4 * i + 1] != i || palette[4 * i + 2] != i)
            return MaskPut::NotGrey;
    const int w = picture->biWidth, h = picture->biHeight;
    const auto stride = static_cast<std::size_t>(PackedDibStride(w, 8));
    const std::size_t wide = 4 * static_cast<std::size_t>(w);
    std::vector<BYTE> row(stride);
    BYTE* pixels = PackedDibBits(picture);
    for (int y = 0; y < h; ++y) {
        if (!stream.Read(row.data(), stride))
            return MaskPut::Damaged;
        GvPutAlphaRow(pixels + wide * static_cast<std::size_t>(y), row.data(), static_cast<std::size_t>(w));
    }
    if (!stream.AtEnd())
        return MaskPut::Damaged;
    *fileBytes = kRunLHeaderBytes + n;
    return MaskPut::Done;
}

}  // namespace

BOOL CGvImageFile::WriteRunL(const PackedDib* block, std::FILE* stream)
{
    std::size_t total = PackedDibByteSize(block);
    if (!block || total == 0 || !stream)
        return FALSE;
    const std::size_t raw = total - sizeof(BITMAPINFOHEADER);
    std::size_t n = 0;
    LibBlock packed { RunLengthPack(reinterpret_cast<const std::uint8_t*>(block) + sizeof(BITMAPINFOHEADER), raw, &n) };
    if (!packed.block || kRunLHeaderBytes + n > 0xFFFFFFFFu)
        return FALSE;
    BYTE header[16];
    std::memcpy(header, "RunL", 4);
    GvWriteU32(header + 4, static_cast<DWORD>(kRunLHeaderBytes + n));
    GvWriteU32(header + 8, static_cast<DWORD>(raw));
    GvWriteU32(header + 12, static_cast<DWORD>(n));
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header
        || std::fwrite(block, 1, sizeof(BITMAPINFOHEADER), stream) != sizeof(BITMAPINFOHEADER)
        || std::fwrite(packed.block, 1, n, stream) != n)
        return FALSE;
    m_byteCount = static_cast<DWORD>(kRunLHeaderBytes + n);
    return TRUE;
}

BOOL CGvImageFile::SaveRunL(const PackedDib* block, const char* path)
{
    if (!block || PackedDibByteSize(block) == 0 || !path)
        return FALSE;
    return GvWriteFile(path, [&](std::FILE* stream) { return WriteRunL(block, stream) != FALSE; }) ? TRUE : FALSE;
}

PackedDib* CGvImageFile::LoadRunL(const char* path)
{
    GvFileBytes bytes;
    return GvReadWholeFile(path, bytes) ? LoadRunLFromMemory(bytes.data.get(), bytes.size) : nullptr;
}

PackedDib* CGvImageFile::LoadRunLFromMemory(const BYTE* data, std::size_t size)
{
    BITMAPINFOHEADER info;
    std::size_t raw = 0, n = 0;
    if (!ReadRunLStart(data, size, info, raw, n))
        return nullptr;
    LibBlock picture { CGvLibBase::AllocSize(raw + sizeof info, 0) };
    if (!picture.block)
        return nullptr;
    std::memcpy(picture.block, &info, sizeof info);
    if (!RunLengthUnpack(data + kRunLHeaderBytes, n, static_cast<std::uint8_t*>(picture.block) + sizeof info, raw))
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

BOOL CGvImageFile::BuildContainer(CGvDib* image, Colour colour, Parts& parts)
{
    if (!image || !image->GetBlock())
        return FALSE;
    CGvDib24 colourImage;
    CGvDibMask mask;
    // Both coders take a plain 32-bit picture's colours from its own rows.
    const bool ownRows = GvIsInFormat(image->GetBlock(), GvImageFormat::Argb32);
    // Without its mask the file would never load again: no output at all.
    if (!MakeColourAndMask(image, ownRows, colourImage, mask))
        return FALSE;
    if (!parts.colour.Stream() || !parts.mask.Stream())
        return FALSE;
    CGvDib* colourSource = ownRows ? image : &colourImage;
    const BOOL written = colour == Colour::Jpeg ? WriteJpeg(colourSource, parts.colour.Stream())
                                                : WriteCompressedBmp(colourSource, parts.colour.Stream(), 1);
    if (!written || !parts.colour.Finish())
        return FALSE;
    if (!WriteRunL(mask.GetBlock(), parts.mask.Stream()) || !parts.mask.Finish())
        return FALSE;
    return parts.colour.Size() > 0 && parts.mask.Size() > 0
        && kContainerHeaderBytes + parts.colour.Size() + parts.mask.Size() <= 0xFFFFFFFFull;
}

BOOL CGvImageFile::WriteContainer(const char magic[4], const Parts& parts, std::FILE* out)
{
    const std::size_t l1 = parts.colour.Size(), l2 = parts.mask.Size();
    BYTE header[kContainerHeaderBytes];
    std::memcpy(header, magic, 4);
    GvWriteU32(header + 4, static_cast<DWORD>(kContainerHeaderBytes + l1 + l2));
    GvWriteU32(header + 8, static_cast<DWORD>(l1));
    GvWriteU32(header + 12, static_cast<DWORD>(l2));
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header
        || std::fwrite(parts.colour.Data(), 1, l1, out) != l1 || std::fwrite(parts.mask.Data(), 1, l2, out) != l2)
        return FALSE;
    m_byteCount = static_cast<DWORD>(kContainerHeaderBytes + l1 + l2);
    return TRUE;
}

BOOL CGvImageFile::WriteContainerFile(CGvDib* image, std::FILE* out, const char magic[4], Colour colour)
{
    Parts parts;
    return BuildContainer(image, colour, parts) && WriteContainer(magic, parts, out);
}

BOOL CGvImageFile::SaveContainer(CGvDib* image, const char* path, const char magic[4], Colour colour)
{
    if (!image || !image->GetBlock() || !path)
        return FALSE;
    // The output is created only once both parts are made.
    Parts parts;
    if (!BuildContainer(image, colour, parts))
        return FALSE;
    const bool written = GvWriteFile(path, [&](std::FILE* out) { return WriteContainer(magic, parts, out) != FALSE; });
    return written ? TRUE : FALSE;
}

PackedDib* CGvImageFile::LoadContainer(const char* path, const char magic[4], Colour colour)
{
    GvFileBytes bytes;
    return GvReadWholeFile(path, bytes) ? LoadContainerFromMemory(bytes.data.get(), bytes.size, magic, colour)
                                        : nullptr;
}

PackedDib* CGvImageFile::LoadContainerFromMemory(const BYTE* data, std::size_t size, const char magic[4],
                                                 Colour colour)
{
    if (!data || size < kContainerHeaderBytes || std::memcmp(data, magic, 4) != 0)
        return nullptr;
    // Both parts must lie inside the file (the total at offset 4 is not used).
    const std::uint64_t l1 = GvReadU32(data + 8), l2 = GvReadU32(data + 12);
    if (l1 == 0 || l2 == 0 || kContainerHeaderBytes + l1 + l2 > size)
        return nullptr;
    const BYTE* part1 = data + kContainerHeaderBytes;
    const BYTE* part2 = part1 + l1;
    if (colour == Colour::Jpeg)
        return LoadJpegWithMask(part1, static_cast<std::size_t>(l1), part2, static_cast<std::size_t>(l2));
    return LoadCompressedWithMask(part1, static_cast<std::size_t>(l1), part2, static_cast<std::size_t>(l2));
}

// "Imc@": the colours are decoded straight into the rows of a 32-bit picture,
// which then takes its alpha from the mask. A picture too large for a 32-bit
// block of its own is decoded at 24 bits and merged.
PackedDib* CGvImageFile::LoadCompressedWithMask(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2)
{
    std::FILE* stream = GvOpenMemoryStream(part1, l1);
    if (!stream)
        return nullptr;
    int w = 0, h = 0;
    const int bytes = LoadBmpWithCompSizeFromStream(stream, &w, &h);
    // The sizes must be those of a 24-bit block the library holds.
    const long long stride = PackedDibStride(w, 24);
    if (bytes <= 0 || w < 1 || h < 1 || w > kPackedDibMaxSide || h > kPackedDibMaxSide || stride < 0
        || bytes != 40 + stride * h) {
        std::fclose(stream);
        return nullptr;
    }
    const std::size_t wide = 4 * static_cast<std::size_t>(w);
    const std::uint64_t total = sizeof(BITMAPINFOHEADER) + static_cast<std::uint64_t>(wide) * static_cast<std::uint64_t>(h);
    if (total > 0x7FFFFFFFu) {
        std::fclose(stream);
        return LoadCompressedByMerging(part1, l1, part2, l2);
    }
    // Every pixel is written below: colours by the decoder, alpha from the mask.
    LibBlock picture { CGvLibBase::AllocSize(static_cast<std::size_t>(total), 0) };
    auto* block = static_cast<PackedDib*>(picture.block);
    if (!block) {
        std::fclose(stream);
        return nullptr;
    }
    std::memset(block, 0, sizeof(BITMAPINFOHEADER));
    block->biSize = 40;
    block->biWidth = w;
    block->biHeight = h;
    block->biPlanes = 1;
    block->biBitCount = 32;
    block->biSizeImage = static_cast<DWORD>(wide * static_cast<std::size_t>(h));
    BYTE* pixels = reinterpret_cast<BYTE*>(block) + sizeof(BITMAPINFOHEADER);
    const BOOL decoded = LoadBmpWithCompToWideRows(stream, w, h, pixels, wide);
    std::fclose(stream);
    if (!decoded)
        return nullptr;
    m_byteCount = static_cast<DWORD>(bytes);
    return TakeAlphaFromMask(static_cast<PackedDib*>(picture.Release()), part2, l2);
}

// The 24-bit decode widened in place with the mask, for a picture too large
// for the direct decode.
PackedDib* CGvImageFile::LoadCompressedByMerging(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2)
{
    if (PackedDib* colourBlock = LoadCompressedBmpFromMemory(part1, l1)) {
        CGvDibMask mask;
        PackedDib* maskBlock = LoadRunLFromMemory(part2, l2);
        if (!maskBlock || !mask.Attach(maskBlock, 1)) {
            CGvLibBase::Free(colourBlock);
            return nullptr;
        }
        return WidenWithMask(colourBlock, mask);
    }
    return nullptr;
}

PackedDib* CGvImageFile::WidenWithMask(PackedDib* colourBlock, CGvDib& mask)
{
    // The codec's 24-bit block grows into the 32-bit picture: each memory row
    // moves up to its wider place, last row and last pixel first, so nothing
    // is overwritten before it is read. Too large a picture for that takes the
    // merge into a new picture.
    const int w = colourBlock->biWidth, h = colourBlock->biHeight;
    const std::size_t narrow = static_cast<std::size_t>(PackedDibStride(w, 24)), wide = 4 * static_cast<std::size_t>(w);
    const std::uint64_t bytes = sizeof(BITMAPINFOHEADER) + static_cast<std::uint64_t>(wide) * static_cast<std::uint64_t>(h);
    if (h > 0 && bytes <= 0x7FFFFFFFu && colourBlock->biBitCount == 24 && colourBlock->biClrUsed == 0) {
        auto* grown = static_cast<PackedDib*>(CGvLibBase::ReAlloc(static_cast<int>(bytes), colourBlock, 0));
        if (!grown) {
            CGvLibBase::Free(colourBlock);
            return nullptr;
        }
        BYTE* pixels = reinterpret_cast<BYTE*>(grown) + sizeof(BITMAPINFOHEADER);
        const int maskRows = std::min(h, mask.GetHeight()), maskColumns = std::min(w, mask.GetWidth());
        for (int row = h - 1; row >= 0; --row) {
            const int y = h - 1 - row;  // bottom-up
            const BYTE* m = y < maskRows ? mask.RowOf(y) : nullptr;
            const int masked = m ? maskColumns : 0;
            const BYTE* in = pixels + narrow * static_cast<std::size_t>(row);
            BYTE* out = pixels + wide * static_cast<std::size_t>(row);
            for (int x = w - 1; x >= 0; --x) {
                const BYTE b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
                out[4 * x] = b;
                out[4 * x + 1] = g;
                out[4 * x + 2] = r;
                out[4 * x + 3] = x < masked ? m[x] : 0;
            }
        }
        grown->biBitCount = 32;
        grown->biSizeImage = static_cast<DWORD>(wide * static_cast<std::size_t>(h));
        return grown;
    }
    CGvDib24 colourImage;
    CGvDib32 result;
    if (!colourImage.Attach(colourBlock, 1) || !result.MergeColourAndMask(&colourImage, &mask))
        return nullptr;
    return result.Detach();
}

// "JPG@": the colours are decoded straight into a 32-bit picture, which then
// takes its alpha from the mask in place (as the merge of a 24-bit colour
// picture with the mask gives it: 0 wherever the mask does not reach).
PackedDib* CGvImageFile::LoadJpegWithMask(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2)
{
    m_jpegReader.SetOutputBits(32);
    PackedDib* colourBlock = LoadJpegFromMemory(part1, l1);
    m_jpegReader.SetOutputBits(24);
    return colourBlock ? TakeAlphaFromMask(colourBlock, part2, l2) : nullptr;
}

// A 32-bit picture (taken over) with its alpha from the mask part, as the
// merge of its colours with the mask gives it: 0 wherever the mask does not
// reach. Null when the mask does not load.
PackedDib* CGvImageFile::TakeAlphaFromMask(PackedDib* picture, const BYTE* part2, std::size_t l2)
{
    CGvDib32 result;
    if (!result.Attach(picture, 1))
        return nullptr;
    std::size_t maskBytes = 0;
    switch (PutGreyMaskIntoAlpha(result.GetBlock(), part2, l2, &maskBytes)) {
    case MaskPut::Done:
        m_byteCount = static_cast<DWORD>(maskBytes);
        return result.Detach();
    case MaskPut::Damaged:
        return nullptr;
    case MaskPut::NotGrey:
        break;
    }
    CGvDibMask mask;
    PackedDib* maskBlock = LoadRunLFromMemory(part2, l2);
    if (!maskBlock || !mask.Attach(maskBlock, 1))
        return nullptr;
    const int w = result.GetWidth(), h = result.GetHeight();
    const int rows = std::min(h, mask.GetHeight()), columns = std::min(w, mask.GetWidth());
    for (int y = 0; y < h; ++y) {
        BYTE* out = result.RowOf(y) + 3;
        const BYTE* m = y < rows ? mask.RowOf(y) : nullptr;
        const int masked = m ? columns : 0;
        for (int x = 0; x < masked; ++x)
            out[4 * x] = m[x];
        for (int x = masked; x < w; ++x)
            out[4 * x] = 0;
    }
    return result.Detach();
}
