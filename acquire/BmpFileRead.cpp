/*
 * Loads a BMP through LZ expansion in two steps, called in turn. The first checks the signature
 * and compares the recorded size with the expanded length, then hands over one heap block with
 * what follows the file header. The second passes that block to the imaging library, which lays it
 * out as a packed picture. BmpFileContents carries the block between them, and its holder has to
 * free it.
 */
#include "acquire/BmpFileRead.h"

#include <cstdlib>

#include "imaging/GvLibBase.h"
#include "imaging/files/BmpBlock.h"
#include "imaging/files/FileIo.h"
#include "platform/lzfile/LzFile.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

struct LzReader {
    int handle;
    ~LzReader()
    {
        if (handle >= 0)
            LZClose(handle);
    }
};

}  // namespace

BmpReadResult ReadBmpFileContents(const char* path, BmpFileContents* contents)
{
    *contents = BmpFileContents {};
    // A null path becomes handle -1, which the test below reports as ReadError.
    LzReader lz { path ? LZOpenFileA(path, OF_READ) : -1 };
    if (lz.handle < 0)
        return lz.handle == LZERROR_GLOBALLOC ? BmpReadResult::NoMemory : BmpReadResult::ReadError;
    if (LZRead(lz.handle, reinterpret_cast<char*>(contents->fileHeader), kFileHeaderBytes)
        != static_cast<int>(kFileHeaderBytes))
        return BmpReadResult::ReadError;
    if (contents->fileHeader[0] != 'B' || contents->fileHeader[1] != 'M')
        return BmpReadResult::Damaged;
    const DWORD recorded = GvReadU32(contents->fileHeader + 2);
    contents->pixelOffset = GvReadU32(contents->fileHeader + 10);
    if (recorded < kFileHeaderBytes + sizeof(BITMAPINFOHEADER) || recorded > kLzMaxExpandedBytes)
        return BmpReadResult::Damaged;
    // The recorded size is what is read: it must be there.
    const LONG available = LZSeek(lz.handle, 0, LZ_SEEK_END);
    // Measuring the length left the position at the end, so it is set back to byte 14, where the
    // contents start.
    if (available < 0 || static_cast<DWORD>(available) < recorded
        || LZSeek(lz.handle, static_cast<LONG>(kFileHeaderBytes), LZ_SEEK_SET) != static_cast<LONG>(kFileHeaderBytes))
        return BmpReadResult::ReadError;
    // At least 40, as the recorded size is at least 54: a file of 70 bytes gives a block of 56.
    const std::size_t bytes = recorded - kFileHeaderBytes;
    void* block = std::calloc(bytes, 1);
    if (!block)
        return BmpReadResult::NoMemory;
    if (LZRead(lz.handle, static_cast<char*>(block), static_cast<int>(bytes)) != static_cast<int>(bytes)) {
        std::free(block);
        return BmpReadResult::ReadError;
    }
    contents->block = block;
    contents->bytes = bytes;
    return BmpReadResult::Ok;
}

BITMAPINFOHEADER* NormaliseBmpContents(BmpFileContents& contents)
{
    // Cleared first, so that the caller cannot free a block the library now handles.
    void* block = contents.block;
    contents.block = nullptr;
    if (!block)
        return nullptr;
    CGvLibBase::RegisterBlock(block);
    PackedDib* picture = GvNormaliseBmpBlock(block, contents.bytes, contents.pixelOffset);
    return picture ? static_cast<PackedDib*>(CGvLibBase::UnregisterBlock(picture)) : nullptr;
}
