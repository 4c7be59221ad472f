#include "acquire/PictureImport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/GvDib24.h"
#include "imaging/GvDibDecoder.h"
#include "imaging/GvLibBase.h"
#include "imaging/files/GvImageFile.h"

namespace {

// Every picture leaves here as 24-bit bottom-up rows without a palette, the
// layout the screens' pictures read; anything else goes through the 24-bit
// image class. The block comes in counted by the library and leaves uncounted.
PackedDib* HandOut(PackedDib* block)
{
    if (!block)
        return nullptr;
    if (!GvIsInFormat(block, GvImageFormat::Rgb24)) {
        CGvDib24 image;
        if (!image.Attach(block, 1))
            return nullptr;  // the image freed the block
        block = image.Detach();
        if (!block || !GvIsInFormat(block, GvImageFormat::Rgb24)) {
            CGvLibBase::Free(block);
            return nullptr;
        }
    }
    return static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(block));
}

}  // namespace

PackedDib* CPictureImport::Load(const char* path)
{
    m_result = nullptr;
    m_path[0] = '\0';
    if (!path || std::strlen(path) >= sizeof(m_path))
        return nullptr;  // a cut path would name another file
    std::strcpy(m_path, path);
    if (!ReadHeader(m_path))
        return nullptr;
    m_result = Decode(m_path);
    return m_result;
}

BOOL CPictureImport::ReadHeader(const char* path)
{
    BYTE header[kPictureHeaderBytes] {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return FALSE;
    const std::size_t got = std::fread(header, 1, sizeof(header), file);
    const bool failed = got < sizeof(header) && std::ferror(file);
    std::fclose(file);
    if (failed)
        return FALSE;
    m_kind = Classify(header);
    return m_kind != PICTURE_KIND_UNSUPPORTED;
}

int CPictureImport::Classify(const BYTE header[kPictureHeaderBytes])
{
    if (header[0] == 'S' && header[1] == 'Z' && header[2] == 'D' && header[3] == 'D')
        return header[15] == 'B' && header[16] == 'M' ? PICTURE_KIND_PACKED_BMP : PICTURE_KIND_UNSUPPORTED;
    if (header[0] == 'B' && header[1] == 'M')
        return PICTURE_KIND_BMP;
    // Start of image and a marker, whichever follows: JFIF, Exif (as cameras
    // and phones write) or a table straight away.
    if (header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF)
        return PICTURE_KIND_JPEG;
    return PICTURE_KIND_UNSUPPORTED;
}

PackedDib* CPictureImport::Decode(const char* path)
{
    switch (m_kind) {
    case PICTURE_KIND_BMP:
    case PICTURE_KIND_PACKED_BMP: return DecodeBmp(path);
    case PICTURE_KIND_JPEG: return DecodeJpeg(path);
    default: return nullptr;
    }
}

PackedDib* CPictureImport::DecodeBmp(const char* path)
{
    return LoadPicture24(path);
}

PackedDib* CPictureImport::DecodeJpeg(const char* path)
{
    CGvImageFile file;
    return HandOut(file.Load(path));
}

PackedDib* LoadPicture24(const char* path)
{
    CGvDib24 image;
    if (!path || !image.Load(path))
        return nullptr;
    return HandOut(image.Detach());
}

PackedDib* ConvertHandedPicture(const void* block, std::size_t bytes)
{
    if (!block || ValidatePackedDib(block, bytes) != PackedDibCheck::Ok)
        return nullptr;
    const std::size_t size = PackedDibByteSize(static_cast<const PackedDib*>(block));
    if (size == 0 || size > bytes)
        return nullptr;
    auto* copy = static_cast<PackedDib*>(CGvLibBase::AllocSize(size, 0));
    if (!copy)
        return nullptr;
    std::memcpy(copy, block, size);
    CGvDib24 image;
    if (!image.Attach(copy, 1))
        return nullptr;
    return HandOut(image.Detach());
}

PackedDib* TakeGlobalPicture(HGLOBAL handle)
{
    if (!handle)
        return nullptr;
    const void* block = GlobalLock(handle);
    PackedDib* picture = block ? ConvertHandedPicture(block, GlobalSize(handle)) : nullptr;
    GlobalUnlock(handle);
    GlobalFree(handle);
    return picture;
}
