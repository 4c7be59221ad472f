// The imaging library's one entry for picture files. Load recognises Windows
// bitmaps (plain or LZ-compressed), JPEG, the library's "RunL" run-length
// files, the "JPG@" and "Imc@" containers and the codec library's "BMPV" and
// "BMPR" files, and returns a library block (counted by CGvLibBase) that the
// caller owns. Save writes an image in one of six file types (GV_FILE_*).
// Every length, offset and size read from a file is checked against the file
// before it is used; a damaged file gives null, never a block that is shorter
// than its header says.
#pragma once

#include <cstddef>
#include <cstdio>

#include "imaging/GvDib.h"
#include "imaging/GvLibBase.h"
#include "imaging/jpeg/PLOMJpegReader.h"
#include "imaging/jpeg/PLOMJpegWriter.h"

class CGvImageFile : public virtual CGvLibBase {
public:
    CGvImageFile();
    ~CGvImageFile() override;

    // Any recognised file; null when it cannot be read or is not recognised.
    PackedDib* Load(const char* path);
    // Writes `image` as file type 0..5; false for another type or an empty image.
    BOOL Save(CGvDib* image, const char* path, int type);
    // Saves the caller's block (checked, not converted); the caller keeps it.
    BOOL SavePackedDib(PackedDib* block, const char* path, int type);
    // The same for the bytes of a whole file held in memory (a record of a card
    // file); what only a file can give (LZ-compressed bitmaps) passes through one.
    PackedDib* LoadFromMemory(const BYTE* data, std::size_t size);
    // The bytes `Save` would write for `image`, at the stream's position.
    BOOL SaveToStream(CGvDib* image, std::FILE* stream, int type);
    // Size on disk, 0 when the file cannot be opened; also left in the byte count.
    DWORD QueryFileSize(const char* path);
    DWORD GetByteCount() const { return m_byteCount; }

    // The readers of the load dispatch.
    PackedDib* LoadBmp(const char* path);             // through the LZ expansion layer
    PackedDib* LoadJpeg(const char* path);            // FF D8 ... FF D9, read no further
    PackedDib* LoadCompressedBmp(const char* path);   // "BMPV" or "BMPR"
    PackedDib* LoadRunL(const char* path);
    PackedDib* LoadJpgMask(const char* path);         // a 32-bit picture
    PackedDib* LoadImcMask(const char* path);         // a 32-bit picture

    // The writers of the file types. A writer that fails removes what it wrote.
    BOOL SaveBmp(const PackedDib* block, const char* path);
    BOOL SaveJpeg(CGvDib* image, const char* path);   // quality 95, as 24 bits
    BOOL SaveCompressedBmp(CGvDib* image, const char* path, int codecType);  // as 24 bits
    BOOL SaveRunL(const PackedDib* block, const char* path);
    BOOL SaveJpgMask(CGvDib* image, const char* path);
    BOOL SaveImcMask(CGvDib* image, const char* path);

    PLOMJpegReader& GetJpegReader() { return m_jpegReader; }
    PLOMJpegWriter& GetJpegWriter() { return m_jpegWriter; }

private:
    enum class Colour { Jpeg, Compressed };
    class Parts;
    BOOL SaveContainer(CGvDib* image, const char* path, const char magic[4], Colour colour);
    BOOL BuildContainer(CGvDib* image, Colour colour, Parts& parts);
    BOOL WriteContainer(const char magic[4], const Parts& parts, std::FILE* out);
    BOOL WriteContainerFile(CGvDib* image, std::FILE* out, const char magic[4], Colour colour);
    PackedDib* LoadContainer(const char* path, const char magic[4], Colour colour);
    PackedDib* LoadContainerFromMemory(const BYTE* data, std::size_t size, const char magic[4], Colour colour);
    PackedDib* WidenWithMask(PackedDib* colourBlock, CGvDib& mask);
    PackedDib* LoadJpegWithMask(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2);
    PackedDib* LoadCompressedByMerging(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2);
    PackedDib* LoadCompressedWithMask(const BYTE* part1, std::size_t l1, const BYTE* part2, std::size_t l2);
    PackedDib* TakeAlphaFromMask(PackedDib* picture, const BYTE* part2, std::size_t l2);
    PackedDib* LoadBmpFromMemory(const BYTE* data, std::size_t size);
    PackedDib* LoadJpegFromMemory(const BYTE* data, std::size_t size);
    PackedDib* LoadCompressedBmpFromMemory(const BYTE* data, std::size_t size);
    PackedDib* LoadRunLFromMemory(const BYTE* data, std::size_t size);
    // Writers of the file types onto a stream; the callers name, close and
    // remove the file.
    BOOL WriteBmp(const PackedDib* block, std::FILE* stream);
    BOOL WriteJpeg(CGvDib* image, std::FILE* stream);
    BOOL WriteCompressedBmp(CGvDib* image, std::FILE* stream, int codecType);
    BOOL WriteRunL(const PackedDib* block, std::FILE* stream);

    PLOMJpegWriter m_jpegWriter;  // type 1 and the colour part of "JPG@"
    PLOMJpegReader m_jpegReader;  // JPEG files
    DWORD m_byteCount { 0 };      // bytes of the last read or write
};

// Points the image classes' Load and Save (CGvDib) at CGvImageFile. Linking
// imaging_files does this at start-up; calling it again does no harm.
void InstallGvImageFileHooks();
