// Bringing a picture the user picked, or one a device handed over, into the
// program as a 24-bit packed picture of the process heap that the caller owns.
// A file is recognised by its first bytes, never by its name; a block from a
// device carries its real length, and nothing is read from it before its
// header has been checked against that length.
#pragma once

#include <cstddef>

#include "imaging/PackedDib.h"
#include "platform/twain/GlobalMemory.h"
#include "platform/core/wintypes.h"

// File kinds of CPictureImport::Classify.
constexpr int PICTURE_KIND_BMP = 0;
constexpr int PICTURE_KIND_PACKED_BMP = 1;  // a BMP in the LZ expansion format (SZDD)
constexpr int PICTURE_KIND_JPEG = 2;        // start of image directly followed by any marker
constexpr int PICTURE_KIND_UNSUPPORTED = 3;

constexpr int kPictureHeaderBytes = 32;
constexpr int kPicturePathSize = 260;

class CPictureImport {
public:
    CPictureImport() = default;
    ~CPictureImport() = default;  // the result belongs to the caller

    // The picture of the file, or null (unreadable, not supported, damaged, or
    // a path longer than 259 characters).
    PackedDib* Load(const char* path);

    // Reads the first 32 bytes as they lie on disc (a packed file shows its
    // packed header) and classifies them; false for kind 3 or an unreadable file.
    BOOL ReadHeader(const char* path);
    // Bytes beyond the end of a short file are zero.
    static int Classify(const BYTE header[kPictureHeaderBytes]);

    // By the kind found: 0 and 1 as BMP, 2 as JPEG, anything else null.
    PackedDib* Decode(const char* path);
    PackedDib* DecodeBmp(const char* path);
    PackedDib* DecodeJpeg(const char* path);

    PackedDib* GetResult() const { return m_result; }
    const char* GetPath() const { return m_path; }
    int GetKind() const { return m_kind; }

private:
    PackedDib* m_result { nullptr };     // last Load's picture, not owned
    char m_path[kPicturePathSize] {};    // the path given to Load
    int m_kind { PICTURE_KIND_UNSUPPORTED };
};

// Any picture file the imaging library reads, by its content, as 24 bits: a
// process-heap block outside the library's accounting, or null.
PackedDib* LoadPicture24(const char* path);

// The 24-bit copy of a packed picture that holds `bytes` bytes: its header,
// palette and rows are checked against that length first; palette pictures,
// 16- and 32-bit rows, bit fields, run-length and top-down pictures are
// converted, never copied as if they were 24-bit rows. A process-heap block
// outside the library's accounting, or null when the block is no picture.
PackedDib* ConvertHandedPicture(const void* block, std::size_t bytes);

// What a scanner hands over with NOTIFY_SIZED_SCAN or NOTIFY_DRIVER_SCAN: a
// global-memory handle of a packed picture, checked against the size of its
// block and converted; the handle is freed either way.
PackedDib* TakeGlobalPicture(HGLOBAL handle);
